#!/bin/sh
# Redraws logo.xpm, the maker's logo of the about window (200x50).
# Not part of the build: run it by hand after changing the drawing, and
# commit the XPM. Needs ImageMagick and the DejaVu fonts.
# It draws at four times the size and scales down, which smooths the edges;
# 200 colours keep the XPM at two characters a pixel.
set -e
here=$(dirname "$0")
convert -size 800x200 gradient:'#0C1838'-'#000000' \
  \( -size 800x200 xc:none -fill none -stroke '#B08830' -strokewidth 5 \
     -draw "path 'M 44,184 C 200,160 480,192 780,156'" \
  \) -composite \
  \( -size 800x200 xc:none \
     -fill '#E8C060' -stroke '#A07820' -strokewidth 3 \
     -draw "path 'M 60,160 C 75,110 115,55 190,12 C 178,58 158,92 128,120 L 140,122 C 118,140 96,152 74,156 Z'" \
     -stroke '#7A5A10' -strokewidth 2 \
     -draw "line 100,118 128,96" -draw "line 118,98 148,72" \
     -draw "line 84,138 104,124" -draw "line 136,80 166,50" \
     -stroke '#FFF4D0' -strokewidth 3 -fill none \
     -draw "path 'M 44,186 C 80,130 120,75 186,16'" \
  \) -composite \
  \( -size 800x200 xc:none -font DejaVu-Serif-Bold-Italic -pointsize 116 \
     -fill '#000000' -annotate +222+140 'Quillaro' \
     -fill '#F6E6B0' -stroke '#C89A30' -strokewidth 2 -annotate +216+134 'Quillaro' \
  \) -composite \
  -filter Lanczos -resize '200x50!' +dither -colors 200 -depth 8 ppm:- |
  python3 "$here/make_pictures.py" xpm logo > "$here/logo.xpm"
