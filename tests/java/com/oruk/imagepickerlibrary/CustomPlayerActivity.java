package com.oruk.imagepickerlibrary;

/** Test stand-in for the custom player activity: keeps the callback and asks it. */
public final class CustomPlayerActivity {
    private static AndroidActivityCallback callback;
    public static int callbacksSet;

    private CustomPlayerActivity() {
    }

    public static void setCallback(AndroidActivityCallback newCallback) {
        callback = newCallback;
        callbacksSet++;
    }

    public static boolean askShouldPause() {
        return callback.shouldPause();
    }

    public static boolean askShouldPauseFromOwnThread() throws InterruptedException {
        boolean[] answer = new boolean[1];
        Thread asker = new Thread(() -> answer[0] = callback.shouldPause());
        asker.start();
        asker.join();
        return answer[0];
    }

    public static void finishPause() {
        callback.onPauseFinished();
    }

    /** What a library does when it logs the callback or keeps it in a set. */
    public static String describeCallback() {
        return callback + " " + callback.hashCode() + " " + callback.equals(callback);
    }
}
