package com.ludo.device;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;

/**
 * Hands every call on a java.lang.reflect.Proxy to the game's native code, which
 * registers {@link #invoke} when it makes its first proxy. The handle names the
 * native object that answers; the native side outlives nothing it does not own.
 */
public final class NativeInvocationHandler implements InvocationHandler {
    private final long handle;

    public NativeInvocationHandler(long handle) {
        this.handle = handle;
    }

    @Override
    public native Object invoke(Object proxy, Method method, Object[] args);
}
