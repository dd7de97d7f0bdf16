#!/usr/bin/env bash
# Draws docs/grapheq_response.svg: the magnitude response of WavGraphEQ for
# a sample stem of 11 octave gains, from the library's own output. An
# impulse goes through WavGraphEQ (grapheq_response.rexx, under regina); the
# response is the DFT of what comes out, evaluated by awk at 400 frequencies
# on a log scale, beside the gains the stem asked for.
# usage: docs/grapheq_response.sh BUILD_DIR   (a build that holds libondul.so)
set -eu
build=${1:?usage: $0 BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
gains="2 2 1.5 1 0.7 0.5 0.5 0.7 1 1.5 2"
export LD_LIBRARY_PATH=$build${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
regina "$here/grapheq_response.rexx" $gains |
awk -v gains="$gains" '
/^-?[0-9]+$/ { y[n++] = $1 / 10000 }
function px(f) { return 60 + 700 * log(f / 10) / log(22050 / 10) }
function py(db) { return 30 + 340 * (12 - db) / 60 }
END {
  pi = atan2(0, -1)
  printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"420\" viewBox=\"0 0 800 420\" font-family=\"sans-serif\" font-size=\"12\">\n"
  printf "<rect width=\"800\" height=\"420\" fill=\"white\"/>\n"
  printf "<text x=\"400\" y=\"18\" text-anchor=\"middle\" font-size=\"14\">WavGraphEQ, 11 bands (L = %d): magnitude response in dB</text>\n", n
  split("10 20 50 100 200 500 1000 2000 5000 10000 20000", fx, " ")
  split("10 20 50 100 200 500 1k 2k 5k 10k 20k", fl, " ")
  for (i = 1; i <= 11; i++)
    printf "<line x1=\"%.1f\" y1=\"30\" x2=\"%.1f\" y2=\"370\" stroke=\"#ddd\"/><text x=\"%.1f\" y=\"386\" text-anchor=\"middle\">%s</text>\n", px(fx[i]), px(fx[i]), px(fx[i]), fl[i]
  for (db = 12; db >= -48; db -= 12)
    printf "<line x1=\"60\" y1=\"%.1f\" x2=\"760\" y2=\"%.1f\" stroke=\"#ddd\"/><text x=\"54\" y=\"%.1f\" text-anchor=\"end\">%+d</text>\n", py(db), py(db), py(db) + 4, db
  printf "<text x=\"410\" y=\"408\" text-anchor=\"middle\">frequency (Hz), sample rate 44100 Hz</text>\n"
  # The gains asked for: band k spans 10·2^(k-1) to 10·2^k Hz, the last to 22050.
  m = split(gains, g, " ")
  path = ""
  for (k = 1; k <= m; k++) {
    lo = 10 * 2 ^ (k - 1); hi = (k == m) ? 22050 : 10 * 2 ^ k
    db = 20 * log(g[k]) / log(10)
    path = path sprintf("%s%.1f,%.1f L%.1f,%.1f ", (k == 1 ? "M" : "L"), px(lo), py(db), px(hi), py(db))
  }
  printf "<path d=\"%s\" fill=\"none\" stroke=\"#e08000\" stroke-width=\"1.5\" stroke-dasharray=\"5,3\"/>\n", path
  path = ""
  for (j = 0; j < 400; j++) {
    f = 10 * (22050 / 10) ^ (j / 399)
    re = 0; im = 0
    for (i = 0; i < n; i++) { w = 2 * pi * f * i / 44100; re += y[i] * cos(w); im -= y[i] * sin(w) }
    mag = sqrt(re * re + im * im)
    db = (mag > 1e-6) ? 20 * log(mag) / log(10) : -120
    if (db < -48) db = -48
    path = path sprintf("%s%.1f,%.1f ", (j == 0 ? "M" : "L"), px(f), py(db))
  }
  printf "<path d=\"%s\" fill=\"none\" stroke=\"#1060c0\" stroke-width=\"2\"/>\n", path
  printf "<line x1=\"420\" y1=\"345\" x2=\"450\" y2=\"345\" stroke=\"#1060c0\" stroke-width=\"2\"/><text x=\"456\" y=\"349\">response of the impulse through WavGraphEQ</text>\n"
  printf "<line x1=\"420\" y1=\"361\" x2=\"450\" y2=\"361\" stroke=\"#e08000\" stroke-width=\"1.5\" stroke-dasharray=\"5,3\"/><text x=\"456\" y=\"365\">gains of the stem: %s</text>\n", gains
  printf "</svg>\n"
}' >"$here/grapheq_response.svg"
