# Tests of the virtual module view and of the desktop integration and package.
orvant_add_test(tst_virtualmoduleview tst_virtualmoduleview.cpp)
