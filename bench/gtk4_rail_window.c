// A GTK 4 window of the main window's size with a rail of buttons down its left
// side and a label beside it: the peer the click benchmark (click_pixels.sh)
// presses a rail item of, as it presses one of Talvo's main window. GSK_RENDERER
// chooses GTK's renderer (cairo, gl, ngl, vulkan).
#include <gtk/gtk.h>

static void activate(GtkApplication* app, gpointer data) {
  (void)data;
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "GTK 4 rail window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 800);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget* rail = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_margin_top(rail, 12);
  gtk_widget_set_margin_start(rail, 12);
  const char* items[] = {"Dictation", "Transcripts", "Words", "Rules", "Settings"};
  for (unsigned i = 0; i < G_N_ELEMENTS(items); ++i) {
    GtkWidget* button = gtk_button_new_with_label(items[i]);
    gtk_button_set_has_frame(GTK_BUTTON(button), FALSE);
    gtk_box_append(GTK_BOX(rail), button);
  }
  gtk_box_append(GTK_BOX(row), rail);
  GtkWidget* label = gtk_label_new("Transcripts");
  gtk_widget_set_hexpand(label, TRUE);
  gtk_box_append(GTK_BOX(row), label);
  gtk_window_set_child(GTK_WINDOW(window), row);
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv) {
  GtkApplication* app = gtk_application_new("dev.talvo.Gtk4RailWindow", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
