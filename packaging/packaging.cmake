# Installation of the desktop entry, icons and udev rule, and the Debian package.
