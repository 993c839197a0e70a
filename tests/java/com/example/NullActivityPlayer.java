package com.example;

/** A player class whose current activity is not set. */
public final class NullActivityPlayer {
    public static Object currentActivity;

    private NullActivityPlayer() {
    }
}
