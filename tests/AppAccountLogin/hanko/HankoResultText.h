#pragma once

#include "AppAccountLogin/hanko/HankoError.h"

// The error of a failed result as test output; empty for a success (QVERIFY2 always reads it).
template <class T>
const char *failureText(const HankoResult<T> &result)
{
    static thread_local QByteArray text;
    text = result ? QByteArray() : result.error().description().toUtf8();
    return text.constData();
}
