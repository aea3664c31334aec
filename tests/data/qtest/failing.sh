#!/bin/sh
# Stands in for a QtTest program with a failing function.
echo "FAIL!  : TestX::a() x"
exit 1
