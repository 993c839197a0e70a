package com.example;

/** Stands in for the engine's player class; its field is declared with the base type. */
public final class FakePlayer {
    public static BaseActivity currentActivity = new FakeActivity();

    private FakePlayer() {
    }
}
