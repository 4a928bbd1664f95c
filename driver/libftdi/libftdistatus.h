// SPDX-License-Identifier: MIT
#pragma once

#include "driver/ftstatus.h"

// The driver status closest to a libusb error code (LIBUSB_ERROR_*).
FT_STATUS statusFromLibusb(int error);
