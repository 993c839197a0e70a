package com.shareplugin.shareplugin;

import com.example.BaseActivity;
import com.example.FakeActivity;
import java.util.ArrayList;
import java.util.List;

/**
 * Test stand-in for the share bridge. Records every call as its method name followed
 * by its arguments; the activity parameter is declared with a different type in
 * different methods, as a library is free to do. A few overloads are decoys.
 */
public final class ShareApp {
    private static final List<Object[]> calls = new ArrayList<>();
    public static String messagingStatus = "";
    public static String notificationStatus = "";
    public static String failingMethod = "";

    private ShareApp() {
    }

    private static void record(String name, Object... args) {
        if (name.equals(failingMethod)) {
            throw new IllegalStateException("library failure in " + name);
        }
        Object[] call = new Object[args.length + 1];
        call[0] = name;
        System.arraycopy(args, 0, call, 1, args.length);
        calls.add(call);
    }

    public static Object[] lastCall() {
        return calls.isEmpty() ? null : calls.get(calls.size() - 1);
    }

    public static int callCount() {
        return calls.size();
    }

    public static void reset() {
        calls.clear();
        messagingStatus = "";
        notificationStatus = "";
        failingMethod = "";
    }

    public static void share_game(BaseActivity activity, String url, String subject) {
        record("share_game", activity, url, subject);
    }

    public static void share_game(String url, String subject, BaseActivity activity) {
        record("decoy share_game(String, String, BaseActivity)");
    }

    public static void send_mail(Object activity) {
        record("send_mail", activity);
    }

    public void send_mail(BaseActivity activity) {
        record("decoy instance send_mail");
    }

    public static void set_pause_value(FakeActivity activity, boolean pause) {
        record("set_pause_value", activity, pause);
    }

    public static void set_pause_value(FakeActivity activity, String pause) {
        record("decoy set_pause_value(String)");
    }

    public static void show_toast(BaseActivity activity, int message) {
        record("decoy show_toast(int)");
    }

    public static void show_toast(BaseActivity activity, CharSequence message) {
        record("show_toast", activity, message);
    }

    public static void set_messaging_status(Object activity, String status) {
        record("set_messaging_status", activity, status);
        messagingStatus = status;
    }

    public static String get_messaging_status(BaseActivity activity) {
        record("get_messaging_status", activity);
        return messagingStatus;
    }

    public static boolean set_notification_status(FakeActivity activity, String status) {
        record("set_notification_status", activity, status);
        notificationStatus = status;
        return true;
    }

    public static Object get_notification_status(Object activity) {
        record("get_notification_status", activity);
        return notificationStatus;
    }

    public static void show_date_picker(Object activity, String callbackObjectName) {
        record("show_date_picker", activity, callbackObjectName);
    }

    public static void copyToClipboard(BaseActivity activity, String text) {
        record("copyToClipboard", activity, text);
    }
}
