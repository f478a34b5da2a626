// Click → pixels, as the X server sees it: for each window given, moves the
// pointer onto a point of it, presses the first button (or the key of KEYCODE)
// through XTEST and times the press until the server's first DAMAGE report of
// that window (the first pixels the window's answer put there; a key goes to
// the window given the input focus first), then releases
// and waits until the window is quiet. Windows take turns, one press each a
// round, so that load on the machine falls on all of them alike. Prints each
// window's median, quartiles and the median pixels its answer redrew in the
// 50 ms after the press.
//   click_damage ROUNDS NAME:WINDOW:X:Y[:KEYCODE]...   (WINDOW in hex or decimal)
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { MOST_WINDOWS = 8, MOST_ROUNDS = 1000 };

struct target {
  const char* name;
  xcb_window_t window;
  int16_t root_x, root_y;
  uint8_t keycode;  // 0: the first button
  xcb_damage_damage_t damage;
  double ms[MOST_ROUNDS];
  double pixels[MOST_ROUNDS];
};

static xcb_connection_t* c;
static uint8_t damage_event;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

// The next DAMAGE report of any window until `deadline`; 0 when none came.
static xcb_window_t next_damage(double deadline, uint64_t* area) {
  while (now_ms() < deadline) {
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (e == NULL) {
      struct timespec pause = {0, 100000};  // 0.1 ms
      nanosleep(&pause, NULL);
      continue;
    }
    xcb_window_t window = 0;
    if ((e->response_type & 0x7f) == damage_event + XCB_DAMAGE_NOTIFY) {
      const xcb_damage_notify_event_t* n = (const xcb_damage_notify_event_t*)e;
      window = n->drawable;
      if (area != NULL) *area = (uint64_t)n->area.width * n->area.height;
    }
    free(e);
    if (window != 0) return window;
  }
  return 0;
}

// Waits until `t` reports no damage for `quiet` ms (at most 5 s).
static void settle(const struct target* t, double quiet) {
  const double end = now_ms() + 5000;
  double last = now_ms();
  while (now_ms() < end && now_ms() - last < quiet) {
    if (next_damage(last + quiet, NULL) == t->window) last = now_ms();
  }
}

static void fake(uint8_t type, uint8_t detail, int16_t x, int16_t y) {
  xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, XCB_NONE, x, y, 0);
  xcb_flush(c);
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double quantile(double* values, int n, double q) {
  qsort(values, (size_t)n, sizeof *values, by_value);
  const double at = q * (n - 1);
  const int lo = (int)at;
  return lo + 1 < n ? values[lo] + (values[lo + 1] - values[lo]) * (at - lo) : values[lo];
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: click_damage ROUNDS NAME:WINDOW:X:Y...\n");
    return 2;
  }
  const int rounds = atoi(argv[1]);
  const int count = argc - 2;
  if (rounds < 1 || rounds > MOST_ROUNDS || count > MOST_WINDOWS) return 2;
  c = xcb_connect(NULL, NULL);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
  if (ext == NULL || !ext->present) {
    fprintf(stderr, "click_damage: the server has no DAMAGE extension\n");
    return 1;
  }
  damage_event = ext->first_event;
  free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), NULL));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  static struct target targets[MOST_WINDOWS];
  for (int i = 0; i < count; ++i) {
    struct target* t = &targets[i];
    char* spec = strdup(argv[i + 2]);
    t->name = strtok(spec, ":");
    const char* window = strtok(NULL, ":");
    const char* x = strtok(NULL, ":");
    const char* y = strtok(NULL, ":");
    const char* key = strtok(NULL, ":");
    t->keycode = key != NULL ? (uint8_t)atoi(key) : 0;
    if (t->name == NULL || window == NULL || x == NULL || y == NULL) return 2;
    t->window = (xcb_window_t)strtoul(window, NULL, 0);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, t->window, root, (int16_t)atoi(x), (int16_t)atoi(y)), NULL);
    if (at == NULL) {
      fprintf(stderr, "click_damage: no window %s\n", window);
      return 1;
    }
    t->root_x = at->dst_x;
    t->root_y = at->dst_y;
    free(at);
    t->damage = xcb_generate_id(c);
    xcb_damage_create(c, t->damage, t->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  }
  xcb_flush(c);
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < count; ++k) {
      struct target* t = &targets[(round + k) % count];
      // The pointer's arrival (a hover look) is drawn and done before the press.
      fake(XCB_MOTION_NOTIFY, 0, t->root_x, t->root_y);
      if (t->keycode != 0) {
        // A key goes to the focused window.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, t->window, XCB_CURRENT_TIME);
        xcb_flush(c);
      }
      settle(t, 250);
      const double pressed = now_ms();
      if (t->keycode != 0) {
        fake(XCB_KEY_PRESS, t->keycode, 0, 0);
      } else {
        fake(XCB_BUTTON_PRESS, 1, 0, 0);
      }
      // The first report within 2 s, and what follows it for 50 ms.
      uint64_t area = 0;
      double first = -1;
      uint64_t redrawn = 0;
      double end = pressed + 2000;
      while (now_ms() < end) {
        const xcb_window_t w = next_damage(end, &area);
        if (w == 0) break;
        if (w != t->window) continue;
        if (first < 0) {
          first = now_ms() - pressed;
          end = now_ms() + 50;
        }
        redrawn += area;
      }
      t->ms[round] = first;
      t->pixels[round] = (double)redrawn;
      if (t->keycode != 0) {
        fake(XCB_KEY_RELEASE, t->keycode, 0, 0);
      } else {
        fake(XCB_BUTTON_RELEASE, 1, 0, 0);
      }
      settle(t, 250);
    }
  }
  printf("%-12s %10s %10s %10s %14s\n", "window", "median_ms", "q1_ms", "q3_ms", "pixels_50ms");
  for (int i = 0; i < count; ++i) {
    struct target* t = &targets[i];
    printf("%-12s %10.2f %10.2f %10.2f %14.0f\n", t->name, quantile(t->ms, rounds, 0.5), quantile(t->ms, rounds, 0.25),
           quantile(t->ms, rounds, 0.75), quantile(t->pixels, rounds, 0.5));
  }
  xcb_disconnect(c);
  return 0;
}
