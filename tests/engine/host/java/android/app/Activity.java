// Stands in for Android's Activity on desktop, so the bridge reads the field with its real type.
package android.app;

public class Activity {}
