// SPDX-License-Identifier: MIT
#include "libftdistatus.h"

#include <libusb.h>

// Folds libusb's error codes into the smaller set of driver statuses. Codes without a case of
// their own, timeouts and pipe errors among them, come out as FT_IO_ERROR.
FT_STATUS statusFromLibusb(int error) {
    switch (error) {
    case LIBUSB_SUCCESS:
        return FT_OK;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return FT_DEVICE_NOT_FOUND;
    case LIBUSB_ERROR_ACCESS:
    case LIBUSB_ERROR_BUSY:
        return FT_DEVICE_NOT_OPENED;
    case LIBUSB_ERROR_INVALID_PARAM:
        return FT_INVALID_PARAMETER;
    case LIBUSB_ERROR_NO_MEM:
        return FT_INSUFFICIENT_RESOURCES;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return FT_NOT_SUPPORTED;
    default:
        return FT_IO_ERROR;
    }
}
