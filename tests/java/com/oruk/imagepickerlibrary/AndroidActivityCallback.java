package com.oruk.imagepickerlibrary;

/** Test stand-in for the library's activity callback. */
public interface AndroidActivityCallback {
    boolean shouldPause();

    void onPauseFinished();
}
