// SPDX-License-Identifier: GPL-3.0-or-later
/* Launch-to-map timer: starts a program and prints the seconds until its
 * first top-level window is mapped on the X display, then ends the program.
 * Usage: map-timer PROGRAM [ARGS...] */
#define _POSIX_C_SOURCE 200809L
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs("usage: map-timer PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    xcb_connection_t* x = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(x)) {
        fputs("map-timer: no X display\n", stderr);
        return 2;
    }
    /* Every window mapped directly under the root is reported to us. */
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t c =
        xcb_change_window_attributes_checked(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_generic_error_t* error = xcb_request_check(x, c);
    if (error) {
        fputs("map-timer: cannot watch the root window\n", stderr);
        return 2;
    }

    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double mapped = -1;
    xcb_generic_event_t* event;
    while (mapped < 0 && (event = xcb_wait_for_event(x)) != NULL) {
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY)
            mapped = Now();
        free(event);
    }
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    xcb_disconnect(x);
    if (mapped < 0)
        return 1;
    printf("%.6f\n", mapped - start);
    return 0;
}
