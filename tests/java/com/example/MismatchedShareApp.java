package com.example;

import java.util.ArrayList;
import java.util.List;

/** A bridge class whose methods have the right names but must never be picked. */
public final class MismatchedShareApp {
    public static final List<String> calls = new ArrayList<>();

    public static void show_toast(BaseActivity activity, int message) {
        calls.add("show_toast(int)");
    }

    public static void send_mail(Object activity, String extra) {
        calls.add("send_mail(Object, String)");
    }

    public void share_game(Object activity, String url, String subject) {
        calls.add("instance share_game");
    }

    public static void set_pause_value(String notAnActivity, boolean pause) {
        calls.add("set_pause_value(String, boolean)");
    }

    public static void copyToClipboard(BaseActivity activity, Boolean text) {
        calls.add("copyToClipboard(Boolean)");
    }

    public static int callCount() {
        return calls.size();
    }
}
