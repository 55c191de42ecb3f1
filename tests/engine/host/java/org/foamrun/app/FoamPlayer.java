// The host's player class as the bridge sees it: the current activity and the way back to the game.
package org.foamrun.app;

public class FoamPlayer {
    public static android.app.Activity currentActivity;

    // Registered by the game's bridge: a text message to a named object's method.
    public static native void SendMessage(String object, String method, String text);

    public static int staticCalls;

    public static void Ping() { staticCalls++; }
}
