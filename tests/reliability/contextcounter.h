// SPDX-License-Identifier: MIT
#pragma once

// libftdi and libusb contexts alive in this process. A test that links contextcounter.cpp
// sees every ftdi_new()/ftdi_free() and libusb_init()/libusb_exit(), whoever calls them.
int liveFtdiContexts();
int liveLibusbContexts();
