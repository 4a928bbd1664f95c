# Tests of the hardware backends (libftdi on an emulated device, the vendor library faked).
