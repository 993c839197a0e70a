package com.example;

/** The current activity of the tests. */
public final class FakeActivity extends BaseActivity {
    @Override
    public String toString() {
        return "FakeActivity";
    }
}
