# Steps shared by the scripts that drive PELTAN's windows under a bare X
# server; sourced. The sourcing script defines fail (what it shows when a
# step fails) and may set wait_seconds, how long wait_for polls (20 s if
# unset).

# Polls every 0.1 s until the command succeeds.
wait_for() {
    for _ in $(seq $((${wait_seconds:-20} * 10))); do
        if eval "$1" > /dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    fail "timed out waiting for: $1"
}
windows() { xwininfo -root -tree; }
# The colour "r,g,b" of the pixel ($2, $3) of the image $1.
pixel() {
    /usr/bin/convert "$1" -crop "1x1+$2+$3" \
        -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" info:
}
