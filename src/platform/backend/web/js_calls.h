#pragma once
// The functions of library_farcorner.js that the C++ half calls. Positions are canvas
// backing pixels, colours 0-1 floats or 0-255 bytes as named.
extern "C" {
int fc_web_setup(void);
int fc_web_layout(double* out7);
void fc_web_decode_pictures(const char* dir);
int fc_web_picture(const char* file, int* size2);
// Returns 1 when the canvas lost what the last frame drew.
int fc_web_begin_frame(void);
void fc_web_end_frame(void);
void fc_web_clip(double x, double y, double w, double h);
void fc_web_unclip(void);
void fc_web_fill(double x, double y, double w, double h, int r, int g, int b, double a);
void fc_web_blit(int id, double sx, double sy, double sw, double sh, double dx, double dy, double dw, double dh,
                 int r, int g, int b, double a);
void fc_web_text(const char* text, int bytes, int px, int bold, int outline, int align, double x, double y, double w,
                 double h, int r, int g, int b, double a);
// Where that text would put pixels: x, y, w, h into out4; 0 when it draws nothing.
int fc_web_text_ink(const char* text, int bytes, int px, int bold, int outline, int align, double x, double y,
                    double w, double h, int r, int g, int b, double* out4);
// A string of the frame, whether or not this frame draws it again (for the page's test hook).
void fc_web_note_text(const char* text, int bytes, double x, double y, double w, double h);
int fc_web_checking_frames(void);
void fc_web_check_begin(void);
void fc_web_check_end(int whole, int rects);
void fc_web_schedule(double seconds);
void fc_web_wake(void);
int fc_web_page_hidden(void);
int fc_web_saves_open(void);
void fc_web_keep_saves(double change);
void fc_audio_play(int source, const char* file, double volume, int loop);
void fc_audio_oneshot(int source, const char* file, double scale);
void fc_audio_stop(int source);
void fc_audio_volume(int source, double volume);
void fc_audio_pause(int paused, int hidden);
int fc_audio_music_playable(void);
// Writes `text` to the clipboard; the page answers through fc_web_copied(id, ok). `replay`, when
// not empty, is the file of the run the text's link shares: carried in the link when small
// enough, else offered as a download.
void fc_web_copy_text(const char* text, int id, const char* replay);
// The page's replay calls (web_backend.h).
void fc_web_replay_refused(const char* why);
void fc_web_leave_replay(void);
void fc_web_watch_replay(const char* path);
// The page's address without its query into buf (UTF-8, at most cap - 1 bytes); its length.
int fc_web_page_address(char* buf, int cap);
}
