#!/bin/sh
# Stands in for a QtTest program that skipped one function and ran another.
echo "PASS   : TestX::initTestCase()"
echo "SKIP   : TestX::a() Kein"
echo "PASS   : TestX::b()"
echo "PASS   : TestX::cleanupTestCase()"
