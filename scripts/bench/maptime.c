/* maptime CMD [ARGS…]: starts CMD and prints "MAP_MS FRAME_MS PID": the milliseconds until its
 * first top-level window is mapped on $DISPLAY, and until something is first drawn into it. Then
 * it exits and leaves CMD running. The clock starts just before exec, so the figures hold the
 * whole start: the dynamic loader, the toolkit, the first frame. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int uniform(xcb_connection_t* c, xcb_drawable_t window, uint16_t width, uint16_t height)
{
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), NULL);
    if (!image)
        return 1;
    const uint32_t* pixels = (const uint32_t*)xcb_get_image_data(image);
    const int count = xcb_get_image_data_length(image) / 4;
    int same = 1;
    for (int i = 1; i < count && same; ++i)
        same = (pixels[i] & 0xffffff) == (pixels[0] & 0xffffff);
    free(image);
    return same;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: maptime CMD [ARGS...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "maptime: no X server\n");
        return 2;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        fprintf(stderr, "maptime: the X server has no DAMAGE extension\n");
        return 2;
    }
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), NULL));
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const double start = now_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        /* The caller reads our output to its end: the program must not hold it open. */
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double mapped = -1;
    xcb_generic_event_t* e;
    while ((e = xcb_wait_for_event(c))) {
        const int type = e->response_type & ~0x80;
        if (type == XCB_MAP_NOTIFY && mapped < 0) {
            const xcb_map_notify_event_t* m = (const xcb_map_notify_event_t*)e;
            if (!m->override_redirect) {
                mapped = now_ms() - start;
                xcb_damage_create(c, xcb_generate_id(c), m->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(c);
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY && mapped >= 0) {
            const double at = now_ms() - start;
            const xcb_damage_notify_event_t* d = (const xcb_damage_notify_event_t*)e;
            xcb_damage_subtract(c, d->damage, XCB_NONE, XCB_NONE);
            /* The server's own fill of the background at the map is damage too: a frame is the
             * first damage after which the window is no longer one colour. */
            if (!uniform(c, d->drawable, d->geometry.width, d->geometry.height)) {
                printf("%.1f %.1f %d\n", mapped, at, (int)pid);
                return 0;
            }
        }
        free(e);
    }
    return 1;
}
