# Tests of the virtual module view and of the desktop integration and package.
