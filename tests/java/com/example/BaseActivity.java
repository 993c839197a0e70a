package com.example;

/** Stands in for the platform's activity base class. */
public class BaseActivity {
}
