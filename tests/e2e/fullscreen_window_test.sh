#!/usr/bin/env bash
# Full screen and the window's place under each kind of window manager: with none, under twm
# (no EWMH: it frames every window, full screen or not) and under openbox (EWMH). On a 1920x1080
# virtual display, --fullscreen at the start and Alt+Enter both ways show the whole desktop at
# 4:3, centred, filling the height, with black bars: the screen as the X server shows it,
# cropped to the picture's box and brought back to 640x480, is F12's picture pixel for pixel,
# with the arrow where the host's pointer is. Back in a window, the window has its size and
# place again. Paused in full screen, the word "Paused" is over the picture but not in F12's.
# A window moved, ended and started three times comes back where it was left.
#
# Usage: fullscreen_window_test.sh ZAVO SAMPLES
# Exit status 77 (skipped) when the virtual X server, a manager or the capture tools are
# missing, outside CI.
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
samples=$(realpath "$2")

source "$(dirname "$0")/../../tools/require.sh"
require_tools Xvfb xwd convert compare xdotool xwininfo xprop twm openbox

source "$(dirname "$0")/../../tools/xvfb.sh"
source "$(dirname "$0")/window_checks.sh"

xvfb_start 1920x1080x24
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy

# The screen's size, the picture's box in full screen (4:3, the full height, centred) and the
# place a 640x480 window opens at when none is kept (the display's centre).
screen="0,0 1920x1080"
box=1440x1080+240+0
bars=(240x1080+0+0 240x1080+1680+0)
centre="640,300 640x480"
desktop=(630,3=AAAAAA 600,300=00AAAA)

start_zavo() { # RUN ARGS...
  local run=$1
  shift
  mkdir -p "$work/$run/shots"
  [ -d "$work/$run/folder" ] || cp -r "$samples" "$work/$run/folder"
  (cd "$work/$run" && exec "$zavo" --dir folder --screenshot-dir shots "$@" \
    >stdout.txt 2>stderr.txt) &
  zavo_pid=$!
  wait_for_window '^ZAVO$' 20
}
end_zavo() {
  kill -TERM "$zavo_pid"
  wait "$zavo_pid" || true
  zavo_pid=""
}

# The screen as the X server shows it: its picture's box, brought back to 640x480.
capture_screen() {
  xwd -root -silent | convert xwd:- "$work/root.png" || return 1
  convert "$work/root.png" -crop "$box" +repage -sample 640x480 "$work/screen.png"
}

# Each X,Y=RRGGBB given holds in the picture's box, brought back to 640x480.
screen_pixels_are() {
  local pixel format="" expected=""
  for pixel in "$@"; do
    format+="%[hex:u.p{${pixel%=*}}] "
    expected+="${pixel#*=} "
  done
  capture_screen || return 1
  [ "$(convert "$work/screen.png" -format "$format" info:)" = "$expected" ]
}

# The arrow's tip at the desktop's X,Y in full screen: the host's pointer reached the program.
screen_pointer_at() {
  screen_pixels_are "$1,$2=000000" "$(($1 + 1)),$(($2 + 3))=FFFFFF"
}

# Black bars both sides, and between them F12's picture, the arrow at 400,300 left out of both
# (and the optional rectangle, where the pause's word is).
screen_matches_shot() {
  local bar masks=(-draw 'rectangle 400,300 410,318')
  [ -z "${2:-}" ] || masks+=(-draw "rectangle $2")
  capture_screen || return 1
  for bar in "${bars[@]}"; do
    [ "$(convert "$work/root.png" -crop "$bar" +repage -format '%k %[hex:u.p{0,0}]' info:)" = \
      "1 000000" ] || return 1
  done
  convert "$work/screen.png" -fill black "${masks[@]}" "$work/screen_masked.png"
  convert "$1" -fill black "${masks[@]}" "$work/shot.png"
  [ "$(compare -metric AE "$work/screen_masked.png" "$work/shot.png" null: 2>&1)" = "0" ]
}

# In full screen: the host's pointer moves the arrow (desktop 400,300 is 1141,676 on the
# screen at 2.25 screen pixels to one), F12 saves the Nth shot, and the screen shows it.
full_screen_shows() { # RUN N
  local run=$1 shot
  shot=$(printf '%s/%s/shots/zavo%04d.png' "$work" "$run" "$2")
  # From elsewhere first: a pointer already there would send no move.
  xdotool mousemove 960 540
  xdotool mousemove 1141 676
  wait_until 10 "$run: the arrow did not follow the pointer in full screen" screen_pointer_at 400 300
  xdotool key F12
  wait_for_file "$shot" 10
  wait_until 10 "$run: the full screen is not F12's picture, 4:3, centred, between black bars" \
    screen_matches_shot "$shot"
}

manager_round() { # none|twm|openbox
  local manager=$1 run kept restart
  [ "$manager" = none ] || wm_start "$manager"

  # Full screen from the start, then a window at the display's centre, then full screen again.
  run=$manager-full
  start_zavo "$run" --scale 1 --fullscreen
  wait_until 20 "$run: --fullscreen did not cover the screen ($(geometry))" geometry_is "$screen"
  wait_until 30 "$run: no desktop after the splash picture" screen_pixels_are "${desktop[@]}"
  full_screen_shows "$run" 1
  xdotool key alt+Return
  wait_until 10 "$run: Alt+Enter gave a window at $(geometry), not $centre" geometry_is "$centre"
  wait_until_managed 10
  wait_for_pixels 20 "$run: the window does not show the desktop" "${desktop[@]}"
  xdotool key alt+Return
  wait_until 10 "$run: Alt+Enter did not cover the screen ($(geometry))" geometry_is "$screen"
  full_screen_shows "$run" 2
  # Paused in full screen: the word over the picture (112x48 on the screen, at its centre), F12
  # the picture without it and still paused; a key resumes and takes the word away.
  xdotool key Pause
  wait_until 10 "$run: Pause did not say paused" window_title_is "ZAVO - paused"
  xdotool key F12
  wait_for_file "$work/$run/shots/zavo0003.png" 10
  wait_until 10 "$run: F12 while paused did not keep the pause" eval \
    '[[ "$(xdotool getwindowname "$window")" == "ZAVO - paused, saved "*/zavo0003.png ]]'
  wait_until 10 "$run: the paused screen is not F12's picture round the word" \
    screen_matches_shot "$work/$run/shots/zavo0003.png" "294,228 346,252"
  ! screen_matches_shot "$work/$run/shots/zavo0003.png" ||
    fail "$run: no word over the paused picture in full screen"
  xdotool key space
  wait_until 10 "$run: a key did not end the pause" window_title_is "ZAVO"
  wait_until 10 "$run: the word stayed after the pause" \
    screen_matches_shot "$work/$run/shots/zavo0003.png"
  end_zavo

  # The place: moved (where the manager's frame lets it land), kept, found again three times,
  # and after Alt+Enter both ways.
  run=$manager-placed
  start_zavo "$run" --scale 1
  wait_until_managed 10
  wait_for_pixels 30 "$run: no desktop after the splash picture" "${desktop[@]}"
  xdotool windowmove --sync "$window" 300 200 2>/dev/null || xdotool windowmove "$window" 300 200
  wait_until 10 "$run: the window did not move" eval '! geometry_is "$centre"'
  kept=$(geometry)
  end_zavo
  for restart in 1 2 3; do
    start_zavo "$run"
    wait_until_managed 10
    wait_for_pixels 30 "$run: no desktop after the splash picture" "${desktop[@]}"
    geometry_is "$kept" || fail "$run: start $restart put the window at $(geometry), not $kept"
    if [ "$restart" -eq 1 ]; then
      xdotool key alt+Return
      wait_until 10 "$run: Alt+Enter did not cover the screen ($(geometry))" geometry_is "$screen"
      full_screen_shows "$run" 1
      xdotool key alt+Return
      wait_until 10 "$run: Alt+Enter gave a window at $(geometry), not $kept" geometry_is "$kept"
    fi
    end_zavo
  done
  wm_stop
  echo "$manager: full screen and the place kept ($kept)"
}

manager_round none
manager_round twm
manager_round openbox
echo "full screen window test passed"
