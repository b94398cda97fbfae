/* The terminal library's own cost: start it, draw nothing, end it (linked as the program is). */
#include <curses.h>
#include <locale.h>
#include <stdio.h>

int main(void) {
  setlocale(LC_CTYPE, "");
  if (!newterm(NULL, stdout, stdin)) return 1;
  refresh();
  endwin();
  return 0;
}
