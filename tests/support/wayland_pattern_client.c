// A Wayland window with a known picture, fullscreen on a named output, for the tests of what captures a Wayland
// desktop and of what tells the active window there:
//
//   wayland_pattern_client --app-id <id> --output <name> [--color RRGGBB]
//
// It makes an xdg_toplevel whose app_id is <id>, fullscreen on the output whose name is <name> ("HEADLESS-2"), the
// name xdg-output gives, which compositors without wl_output version 4 have too. With --color the whole window is that
// colour; without, it shows four quadrants of the window's size: top left red (ff0000), top right green (00ff00),
// bottom left blue (0000ff), bottom right white (ffffff). Pixels are XRGB8888, drawn at scale 1.
//
// It prints "ready" on its standard output once sway has shown its first frame (the configure acknowledged, the
// buffer committed and its frame callback done), then stays until it is killed or the compositor goes. It exits with
// 2 on wrong arguments or an unknown output, 1 when the compositor refuses or lacks what it needs.

#define _GNU_SOURCE

#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

// More outputs than a test's desktop has; the rest are not looked at.
#define MAX_OUTPUTS 16
#define MAX_NAME 64
// A fullscreen size the compositor asks beyond this is not a screen a test makes.
#define MAX_SIDE 16384

struct output {
  struct wl_output* output;
  struct zxdg_output_v1* xdg_output;
  char name[MAX_NAME];
};

struct client {
  struct wl_compositor* compositor;
  struct wl_shm* shm;
  struct xdg_wm_base* wm_base;
  struct zxdg_output_manager_v1* output_manager;
  struct output outputs[MAX_OUTPUTS];
  int output_count;

  struct wl_surface* surface;
  struct xdg_surface* xdg_surface;
  struct xdg_toplevel* toplevel;
  struct wl_buffer* buffer;
  int32_t width, height;  // asked by the last toplevel configure
  int32_t drawn_width, drawn_height;
  bool has_color;
  uint32_t color;
  bool ready;
  bool closed;
};

static void registry_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version) {
  struct client* client = data;
  if (strcmp(interface, wl_compositor_interface.name) == 0) {
    client->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
  } else if (strcmp(interface, wl_shm_interface.name) == 0) {
    client->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
    client->wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
  } else if (strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && version >= 2) {
    // Version 2 is the first to tell an output's name.
    client->output_manager = wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 2);
  } else if (strcmp(interface, wl_output_interface.name) == 0 && client->output_count < MAX_OUTPUTS) {
    client->outputs[client->output_count++].output = wl_registry_bind(registry, name, &wl_output_interface, 1);
  }
}

static void registry_global_remove(void* data, struct wl_registry* registry, uint32_t name) {}

static const struct wl_registry_listener registry_listener = {.global = registry_global,
                                                              .global_remove = registry_global_remove};

static void xdg_output_position(void* data, struct zxdg_output_v1* xdg_output, int32_t x, int32_t y) {}
static void xdg_output_size(void* data, struct zxdg_output_v1* xdg_output, int32_t width, int32_t height) {}
static void xdg_output_done(void* data, struct zxdg_output_v1* xdg_output) {}
static void xdg_output_description(void* data, struct zxdg_output_v1* xdg_output, const char* description) {}

static void xdg_output_name(void* data, struct zxdg_output_v1* xdg_output, const char* name) {
  struct output* output = data;
  snprintf(output->name, sizeof output->name, "%s", name);
}

static const struct zxdg_output_v1_listener xdg_output_listener = {.logical_position = xdg_output_position,
                                                                   .logical_size = xdg_output_size,
                                                                   .done = xdg_output_done,
                                                                   .name = xdg_output_name,
                                                                   .description = xdg_output_description};

static void wm_base_ping(void* data, struct xdg_wm_base* wm_base, uint32_t serial) {
  xdg_wm_base_pong(wm_base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {.ping = wm_base_ping};

static uint32_t pixel(const struct client* client, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (client->has_color) return client->color;
  const bool right = x >= width / 2;
  const bool bottom = y >= height / 2;
  if (!bottom) return right ? 0x00ff00 : 0xff0000;
  return right ? 0xffffff : 0x0000ff;
}

// A buffer of the asked size with the picture in it; none when shared memory fails.
static struct wl_buffer* draw(const struct client* client, int32_t width, int32_t height) {
  const int32_t stride = width * 4;
  const size_t size = (size_t)stride * (size_t)height;
  const int fd = memfd_create("wayland-pattern", MFD_CLOEXEC);
  if (fd < 0) return NULL;
  if (ftruncate(fd, (off_t)size) != 0) {
    close(fd);
    return NULL;
  }
  uint32_t* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return NULL;
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x)
      pixels[(size_t)y * (size_t)width + (size_t)x] = pixel(client, x, y, width, height);
  }
  munmap(pixels, size);
  struct wl_shm_pool* pool = wl_shm_create_pool(client->shm, fd, (int32_t)size);
  struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

static void frame_done(void* data, struct wl_callback* callback, uint32_t time) {
  struct client* client = data;
  wl_callback_destroy(callback);
  if (client->ready) return;
  client->ready = true;
  puts("ready");
  fflush(stdout);
}

static const struct wl_callback_listener frame_listener = {.done = frame_done};

static void xdg_surface_configure(void* data, struct xdg_surface* xdg_surface, uint32_t serial) {
  struct client* client = data;
  xdg_surface_ack_configure(xdg_surface, serial);
  // Fullscreen, sway gives the output's size; a size left to the client would be a window sway did not make
  // fullscreen, and a small one still shows the picture.
  const int32_t width = client->width > 0 ? client->width : 640;
  const int32_t height = client->height > 0 ? client->height : 480;
  if (width == client->drawn_width && height == client->drawn_height) {
    wl_surface_commit(client->surface);
    return;
  }
  struct wl_buffer* buffer = draw(client, width, height);
  if (!buffer) {
    fprintf(stderr, "wayland_pattern_client: no shared memory for a %dx%d buffer\n", width, height);
    exit(1);
  }
  wl_surface_attach(client->surface, buffer, 0, 0);
  wl_surface_damage(client->surface, 0, 0, width, height);
  if (!client->ready) wl_callback_add_listener(wl_surface_frame(client->surface), &frame_listener, client);
  wl_surface_commit(client->surface);
  // The compositor keeps what it was shown; the old buffer is not needed for it.
  if (client->buffer) wl_buffer_destroy(client->buffer);
  client->buffer = buffer;
  client->drawn_width = width;
  client->drawn_height = height;
}

static const struct xdg_surface_listener xdg_surface_listener = {.configure = xdg_surface_configure};

static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t width, int32_t height,
                               struct wl_array* states) {
  struct client* client = data;
  client->width = width > 0 && width <= MAX_SIDE ? width : 0;
  client->height = height > 0 && height <= MAX_SIDE ? height : 0;
}

static void toplevel_close(void* data, struct xdg_toplevel* toplevel) {
  struct client* client = data;
  client->closed = true;
}

static const struct xdg_toplevel_listener toplevel_listener = {.configure = toplevel_configure,
                                                               .close = toplevel_close};

static int usage(const char* why) {
  fprintf(stderr,
          "wayland_pattern_client: %s\nusage: wayland_pattern_client --app-id <id> --output <name> "
          "[--color RRGGBB]\n",
          why);
  return 2;
}

static bool parse_color(const char* text, uint32_t* color) {
  if (strlen(text) != 6 || strspn(text, "0123456789abcdefABCDEF") != 6) return false;
  *color = (uint32_t)strtoul(text, NULL, 16);
  return true;
}

int main(int argc, char** argv) {
  struct client client = {0};
  const char* app_id = NULL;
  const char* output_name = NULL;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return usage("an option without its value");
    if (strcmp(argv[i], "--app-id") == 0) {
      app_id = argv[i + 1];
    } else if (strcmp(argv[i], "--output") == 0) {
      output_name = argv[i + 1];
    } else if (strcmp(argv[i], "--color") == 0) {
      if (!parse_color(argv[i + 1], &client.color)) return usage("the colour is not RRGGBB");
      client.has_color = true;
    } else {
      return usage("an unknown option");
    }
  }
  if (!app_id || !output_name) return usage("--app-id and --output are needed");

  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "wayland_pattern_client: no Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &client);
  wl_display_roundtrip(display);
  if (!client.compositor || !client.shm || !client.wm_base || !client.output_manager) {
    fprintf(stderr, "wayland_pattern_client: the compositor lacks wl_compositor, wl_shm, xdg_wm_base or xdg-output\n");
    return 1;
  }
  xdg_wm_base_add_listener(client.wm_base, &wm_base_listener, &client);

  for (int i = 0; i < client.output_count; ++i) {
    struct output* output = &client.outputs[i];
    output->xdg_output = zxdg_output_manager_v1_get_xdg_output(client.output_manager, output->output);
    zxdg_output_v1_add_listener(output->xdg_output, &xdg_output_listener, output);
  }
  wl_display_roundtrip(display);
  struct wl_output* target = NULL;
  for (int i = 0; i < client.output_count; ++i) {
    if (strcmp(client.outputs[i].name, output_name) == 0) target = client.outputs[i].output;
  }
  if (!target) {
    fprintf(stderr, "wayland_pattern_client: no output named %s\n", output_name);
    return 2;
  }

  client.surface = wl_compositor_create_surface(client.compositor);
  client.xdg_surface = xdg_wm_base_get_xdg_surface(client.wm_base, client.surface);
  xdg_surface_add_listener(client.xdg_surface, &xdg_surface_listener, &client);
  client.toplevel = xdg_surface_get_toplevel(client.xdg_surface);
  xdg_toplevel_add_listener(client.toplevel, &toplevel_listener, &client);
  xdg_toplevel_set_app_id(client.toplevel, app_id);
  xdg_toplevel_set_title(client.toplevel, app_id);
  xdg_toplevel_set_fullscreen(client.toplevel, target);
  wl_surface_commit(client.surface);

  while (!client.closed && wl_display_dispatch(display) != -1) {
  }
  wl_display_disconnect(display);
  return 0;
}
