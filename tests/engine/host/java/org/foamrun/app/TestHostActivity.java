// A host activity for the bridge's tests: records every call and answers like the phone does.
package org.foamrun.app;

import java.util.ArrayList;
import java.util.List;

public class TestHostActivity extends android.app.Activity {
    public static final List<String> calls = new ArrayList<>();
    public static String appType = "-1";

    public static String Calls() {
        synchronized (calls) {
            return String.join("\n", calls);
        }
    }

    private static void record(String call) {
        synchronized (calls) {
            calls.add(call);
        }
    }

    public static void Install() { FoamPlayer.currentActivity = new TestHostActivity(); }

    public static void Uninstall() { FoamPlayer.currentActivity = null; }

    // The advert is "watched" on another thread, as the phone's SDK reports from its own.
    public void ShowRewardedVideoAd(String id) throws InterruptedException {
        record("ShowRewardedVideoAd " + id);
        Thread t = new Thread(() -> FoamPlayer.SendMessage("Game Framework", "OnRewardedVideoAdSuccess", id));
        t.start();
        t.join();
    }

    public void ShowInterstitialAd2() { record("ShowInterstitialAd2"); }

    public void Quit(int language) { record("Quit " + language); }

    public String GetAppType() { return appType; }

    public int GetAppLanguage() { return 3; }

    public int AllowQuarnQuit() { throw new IllegalStateException("quit is the host's to decide"); }
}
