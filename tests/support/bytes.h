#pragma once

#include <QByteArray>

#include <initializer_list>

// Byte arrays written as lists of numbers, and the big-endian reading the
// device's layouts use, for checking what went over the wire.

// {1, 0, 0xff} as the bytes 01 00 ff.
QByteArray bytes(std::initializer_list<int> values);

// The big-endian 32-bit number at `at`.
quint32 be32(const QByteArray &b, int at);
