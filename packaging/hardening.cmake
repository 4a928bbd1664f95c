# SPDX-License-Identifier: MIT
# The hardening that Debian builds its own packages with (dpkg-buildflags with hardening=+all):
# checked string and memory functions, stack protection, and a relocation table that is
# resolved at start and then read-only. The fortified functions need an optimised build;
# a compiler that defines _FORTIFY_SOURCE itself is overruled rather than warned about.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32)
    target_compile_options(orvant_flags INTERFACE
        -fstack-protector-strong
        -Werror=format-security
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    target_link_options(orvant_flags INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
