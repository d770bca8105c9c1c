// Preloaded into xdg-desktop-portal-wlr on a WaylandDesktop, so that it casts a headless sway's outputs.
//
// xdg-desktop-portal-wlr 0.7.0 refuses to start a screen cast unless the compositor's screencopy frames offer a
// dma-buf format besides shared memory. A headless sway with the pixman renderer has no render node, so its frames
// come in shared memory only. This shows the portal a dma-buf format for each frame that has none, the frame's own
// size in XRGB8888, just before the frame's buffer_done. The portal then starts, and it casts in shared memory: with
// no render node it has no buffers to allocate as dma-bufs, and it offers PipeWire none.

#define _GNU_SOURCE

#include <dlfcn.h>
#include <stdbool.h>
#include <stdint.h>
#include <string.h>
#include <wayland-client-core.h>

// The events of zwlr_screencopy_frame_v1 (wlr-screencopy-unstable-v1 version 3), in their order.
struct frame_listener {
  void (*buffer)(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height, uint32_t stride);
  void (*flags)(void* data, struct wl_proxy* frame, uint32_t flags);
  void (*ready)(void* data, struct wl_proxy* frame, uint32_t tv_sec_hi, uint32_t tv_sec_lo, uint32_t tv_nsec);
  void (*failed)(void* data, struct wl_proxy* frame);
  void (*damage)(void* data, struct wl_proxy* frame, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
  void (*linux_dmabuf)(void* data, struct wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height);
  void (*buffer_done)(void* data, struct wl_proxy* frame);
};

// DRM_FORMAT_XRGB8888, as drm_fourcc.h has it.
#define XRGB8888 0x34325258u

// The portal gives all its frames one listener, and sway sends a frame's buffer events together: the frame whose
// events arrive now is the one these are about.
static const struct frame_listener* portal;
static uint32_t width, height;
static bool has_dmabuf;

static void buffer(void* data, struct wl_proxy* frame, uint32_t format, uint32_t w, uint32_t h, uint32_t stride) {
  width = w;
  height = h;
  has_dmabuf = false;
  if (portal->buffer) portal->buffer(data, frame, format, w, h, stride);
}

static void flags(void* data, struct wl_proxy* frame, uint32_t value) {
  if (portal->flags) portal->flags(data, frame, value);
}

static void ready(void* data, struct wl_proxy* frame, uint32_t tv_sec_hi, uint32_t tv_sec_lo, uint32_t tv_nsec) {
  if (portal->ready) portal->ready(data, frame, tv_sec_hi, tv_sec_lo, tv_nsec);
}

static void failed(void* data, struct wl_proxy* frame) {
  if (portal->failed) portal->failed(data, frame);
}

static void damage(void* data, struct wl_proxy* frame, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  if (portal->damage) portal->damage(data, frame, x, y, w, h);
}

static void linux_dmabuf(void* data, struct wl_proxy* frame, uint32_t format, uint32_t w, uint32_t h) {
  has_dmabuf = true;
  if (portal->linux_dmabuf) portal->linux_dmabuf(data, frame, format, w, h);
}

static void buffer_done(void* data, struct wl_proxy* frame) {
  if (!has_dmabuf && portal->linux_dmabuf) portal->linux_dmabuf(data, frame, XRGB8888, width, height);
  if (portal->buffer_done) portal->buffer_done(data, frame);
}

static const struct frame_listener shown = {buffer, flags, ready, failed, damage, linux_dmabuf, buffer_done};

int wl_proxy_add_listener(struct wl_proxy* proxy, void (**implementation)(void), void* data) {
  static int (*next)(struct wl_proxy*, void (**)(void), void*);
  if (!next) next = (int (*)(struct wl_proxy*, void (**)(void), void*))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
  if (strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") != 0 || wl_proxy_get_version(proxy) < 3)
    return next(proxy, implementation, data);
  portal = (const struct frame_listener*)implementation;
  return next(proxy, (void (**)(void)) & shown, data);
}
