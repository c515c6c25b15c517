# probe_corner W H: the corner square's inside and the clear colour in the
# far corner and near the origin of a W x H window.
probe_corner() {
  xwd -silent -id "$WINDOW" |
    python3 "$root/tests/e2e/probe_pixels.py" "$(($1 - 20)),$(($2 - 20))" "$(($1 - 3)),$(($2 - 3))" 3,3
}
