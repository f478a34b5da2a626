// A GTK 4 window of the main window's size holding one label: the peer the
// start-up benchmark (window_start.sh) measures Talvo's main window against.
// Once the window's first frame is painted it writes the launch record kelp's
// windows write (pid and milliseconds since the process started) into
// KELP_READY_DIR, so the same script reads both. GSK_RENDERER chooses GTK's
// renderer (cairo, gl, ngl, vulkan).
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Seconds since this process started, from the kernel's start time: the
// measure kelp's launch record takes.
static double seconds_since_start(void) {
  char stat[1024];
  FILE* f = fopen("/proc/self/stat", "r");
  if (f == NULL) return 0;
  const size_t n = fread(stat, 1, sizeof stat - 1, f);
  fclose(f);
  stat[n] = '\0';
  // Field 22 (starttime) counts from the field after the command's closing parenthesis.
  const char* p = strrchr(stat, ')');
  if (p == NULL) return 0;
  unsigned long long start_ticks = 0;
  int field = 2;
  for (p = p + 1; *p != '\0' && field < 22; ++p) {
    if (*p == ' ') ++field;
  }
  if (sscanf(p, "%llu", &start_ticks) != 1) return 0;
  double uptime = 0;
  f = fopen("/proc/uptime", "r");
  if (f == NULL) return 0;
  const int got = fscanf(f, "%lf", &uptime);
  fclose(f);
  if (got != 1) return 0;
  return uptime - (double)start_ticks / (double)sysconf(_SC_CLK_TCK);
}

static void write_launch_record(void) {
  const char* dir = g_getenv("KELP_READY_DIR");
  if (dir == NULL || *dir == '\0') return;
  const long pid = (long)getpid();
  char* line = g_strdup_printf("{\"pid\":%ld,\"bundle_id\":\"gtk4-window\",\"ready_ms\":%llu}\n", pid,
                               (unsigned long long)(seconds_since_start() * 1000.0));
  char* name = g_strdup_printf("gtk4-window.%ld", pid);
  char* final = g_build_filename(dir, name, NULL);
  char* temporary = g_strdup_printf("%s/.%s.tmp", dir, name);
  // Written aside and renamed, so a reader never sees half a line.
  if (g_file_set_contents(temporary, line, -1, NULL)) rename(temporary, final);
  g_free(temporary);
  g_free(final);
  g_free(name);
  g_free(line);
}

static void after_first_paint(GdkFrameClock* clock, gpointer data) {
  (void)data;
  write_launch_record();
  g_signal_handlers_disconnect_by_func(clock, G_CALLBACK(after_first_paint), NULL);
}

static void on_map(GtkWidget* window, gpointer data) {
  (void)data;
  g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(after_first_paint), NULL);
}

static void activate(GtkApplication* app, gpointer data) {
  (void)data;
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "GTK 4 window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 800);
  gtk_window_set_child(GTK_WINDOW(window), gtk_label_new("Transcripts"));
  g_signal_connect(window, "map", G_CALLBACK(on_map), NULL);
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv) {
  GtkApplication* app = gtk_application_new("dev.talvo.Gtk4Window", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
