#pragma once
// Reading the window's state and the monitors, in physical pixels, that the
// window answers the Window facility with (facilities::HostPort). Each
// platform's readers are in its folder under this name: on Linux they ask GTK
// about the window (gtk/window_state.hpp); on Windows the Win32 calls only
// gather facts and plain functions decide what they mean, so that the tests
// can call them with facts of their own (windows/window_state.hpp). On both,
// the window's monitor is the one showing most of it.
#ifdef _WIN32
#include "host/shell/windows/window_state.hpp"
#else
#include "host/shell/gtk/window_state.hpp"
#endif
