#!/bin/sh
# Stands in for a QtTest program whose every test function skipped.
echo "********* Start testing of TestX *********"
echo "PASS   : TestX::initTestCase()"
echo "SKIP   : TestX::a() Kein MariaDB-Testserver"
echo "SKIP   : TestX::b() Kein"
echo "PASS   : TestX::cleanupTestCase()"
echo "Totals: 2 passed, 0 failed, 2 skipped, 0 blacklisted, 1ms"
