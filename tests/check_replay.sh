#!/usr/bin/env bash
# The demo's replay page in headless Chromium: it loads the recording quickly, plays it to the
# end, draws the screen, the map and the plots, and raises no script error (none caught by the
# page, nothing on the browser's console); a mid-run frame is written as a picture for people to
# look at; pages cut short or damaged say so on the page.
#   check_replay.sh SIM SCENARIO WORKDIR SCREENSHOT.png
set -euo pipefail
sim=$1 scn=$2 work=$3 shot=$4

browser=$(command -v chromium || true)
if [ -z "$browser" ]; then
    echo "chromium is not installed: run scripts/bootstrap"
    exit 1
fi
rm -rf "$work"
mkdir -p "$work" "$(dirname "$shot")"

fail() {
    echo "FAIL: $*"
    exit 1
}

# browse URL OUT [FLAG]...: runs headless Chromium on URL in a fresh profile; stdout to OUT.
# What the page wrote to its console (uncaught errors and rejections, console.error, ...), one
# message a line, is left in $console. Chromium logs every console level alike
# ("...:INFO:CONSOLE:LINE] "MESSAGE", source: URL (LINE)"), and the page writes nothing there
# itself, so any message counts as a fault.
browse() {
    local url=$1 out=$2
    shift 2
    local prof
    prof=$(mktemp -d "$work/profile.XXXXXX")
    if ! timeout 120 "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --enable-logging=stderr --v=0 --user-data-dir="$prof" "$@" "$url" >"$out" 2>"$prof.log"; then
        cat "$prof.log"
        fail "chromium failed on $url"
    fi
    console=$(sed -n 's/^\[[^]]*:CONSOLE[(:][^]]*\] //p' "$prof.log")
    rm -rf "$prof" "$prof.log"
}

# quiet WHEN: the page wrote nothing to the console in the last browse.
quiet() {
    [ -z "$console" ] || fail "the page wrote to the console $1:"$'\n'"$console"
}

# The page's own account of itself (the JSON in #vx-status), and one field of it.
status() { grep -o '<pre id="vx-status">[^<]*' "$1" | sed 's/^<pre id="vx-status">//'; }
field() { printf '%s' "$1" | grep -o "\"$2\":[^,}]*" | head -1 | cut -d: -f2-; }
shown_problem() { grep -o '<div id="vx-problem">[^<]*' "$1" | sed 's/^<div id="vx-problem">//'; }

# ---- The demo's page ------------------------------------------------------------------------
"$sim" "$scn" --out "$work" --html replay.html >"$work/timeline.txt" 2>&1 || {
    cat "$work/timeline.txt"
    fail "vantorex-sim failed"
}
page=$work/replay.html
grep -q "^  $page\$" "$work/timeline.txt" || fail "the player does not name the page it wrote"
frames=$(sed -n 's/^summary: \([0-9]*\) frames.*/\1/p' "$work/timeline.txt")
[ -n "$frames" ] || fail "no summary in the timeline"
bytes=$(stat -c %s "$page")
[ "$bytes" -lt $((5 * 1024 * 1024)) ] || fail "the page is $bytes bytes, over 5 MB"
if grep -Eiq '<(script|link|img|iframe)[^>]* (src|href)=' "$page" || grep -Eq '@import|url\(["'\'']?(https?:)?//' "$page"; then
    fail "the page loads something from outside itself"
fi
url="file://$page"

# Opening: the recording read and the first frame laid out within 2 s of the page's start, on a
# machine with nothing else to do. That is wall time, which a busy machine stretches (on two
# processors with four builds running, every opening took 2.3 to 5 s), so each opening is
# paired with a floor measured in the same browser a moment before: a page that holds the same
# recording and only reads it (loads the file, parses the JSON). Opening is slow when the first
# frame comes later than 2 s and later than five times that floor, in each of up to ten tries;
# on an idle machine the floor is a few hundred milliseconds and 2 s is the limit. The first
# try within the limit ends the tries.
{
    echo '<!doctype html><html><head><title>floor</title></head><body>'
    perl -0777 -ne 'print $1 if m{(<script type="application/json" id="vx-rec".*?</script>)}s' "$page"
    echo "<script>JSON.parse(document.getElementById('vx-rec').textContent);"
    echo "document.title = 'floor ' + Math.round(performance.now());</script></body></html>"
} >"$work/floor.html"
first= floor= tries=
for try in 1 2 3 4 5 6 7 8 9 10; do
    browse "file://$work/floor.html" "$work/floor.dom" --dump-dom
    f=$(sed -n 's/.*<title>floor \([0-9]*\)<.*/\1/p' "$work/floor.dom")
    [ -n "$f" ] || fail "the floor page did not read its recording"
    browse "$url" "$work/open.html" --dump-dom
    quiet "on opening"
    s=$(status "$work/open.html")
    ms=$(field "$s" firstDrawMs)
    [ "$ms" != null ] || break
    tries="$tries $ms/$f"
    first=$ms floor=$f
    [ "$ms" -ge 2000 ] && [ "$ms" -ge $((5 * f)) ] || break
done
[ "$(field "$s" loaded)" = true ] || fail "the page did not load its recording: $s $(shown_problem "$work/open.html")"
[ "$(field "$s" frames)" = "$frames" ] || fail "the page holds $(field "$s" frames) frames, the run had $frames: $s"
[ "$(field "$s" errors)" = "[]" ] || fail "script errors on opening: $s"
[ "$first" -lt 2000 ] || [ "$first" -lt $((5 * floor)) ] ||
    fail "the first frame was laid out later than 2 s and five times the floor in every try (ms, page/floor:$tries)"
[ "$(field "$s" shapes)" -gt 20 ] || fail "the screen of the first frame is nearly empty: $s"
[ "$(field "$s" plots)" = 6 ] || fail "expected 6 plots: $s"
[ "$(field "$s" mapPaths)" -gt 0 ] || fail "the map shows no path: $s"
[ "$(field "$s" events)" -gt 20 ] || fail "the page lists too few events: $s"

# Playing at 4x to the end (virtual time: as fast as the machine draws). The run lasts its
# duration / 4 of the page's time, and the page's own start takes some of the budget too, which
# a busy machine stretches: twice the playing time and 10 s more, which an ended page does not
# use up (nothing is left to run).
seconds=$(sed -n 's/^vantorex-sim: .*(\([0-9.]*\) s, frame time.*/\1/p' "$work/timeline.txt")
[ -n "$seconds" ] || fail "no duration in the timeline"
budget=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1000 / 4 * 2 + 10000 }')
browse "$url#speed=4&play" "$work/play.html" --virtual-time-budget="$budget" --dump-dom
quiet "while playing"
s=$(status "$work/play.html")
[ "$(field "$s" ended)" = true ] || fail "the replay did not play to its end: $s"
[ "$(field "$s" frame)" = $((frames - 1)) ] || fail "the replay stopped before the last frame: $s"
# A tick every 15 ms of the page's time draws the frame of its moment: about one frame in four
# at 4x; a busy machine's ticks come later and skip more, a page that does not redraw while
# playing draws a handful.
[ "$(field "$s" distinct)" -gt $((frames / 16)) ] || fail "too few frames drawn while playing: $s"
[ "$(field "$s" errors)" = "[]" ] || fail "script errors while playing: $s"
[ "$(field "$s" problem)" = null ] || fail "the page reported a problem while playing: $s"

# An event of the list, clicked: the page shows its frame.
ev=$(grep -o '<span class="t">[^<]*' "$work/open.html" | sed -n '41p' | sed 's/.*#//')
[ -n "$ev" ] || fail "the event list has fewer than 41 entries"
browse "$url#event=40" "$work/event.html" --dump-dom
quiet "on a click on an event"
s=$(status "$work/event.html")
[ "$(field "$s" frame)" = "$ev" ] || fail "clicking the 41st event (frame $ev) showed frame $(field "$s" frame)"
grep -q "<li class=\"past now\"[^>]*><span class=\"t\">[^<]*#$ev<" "$work/event.html" ||
    fail "the clicked event is not marked as the current one"

# A mid-run frame as a picture.
mid=$((frames / 2))
rm -f "$shot"
browse "$url#frame=$mid" /dev/null --hide-scrollbars --window-size=1600,1150 --virtual-time-budget=3000 \
    --screenshot="$shot"
quiet "showing frame $mid"
[ "$(stat -c %s "$shot" 2>/dev/null || echo 0)" -gt 30000 ] || fail "no screenshot of frame $mid in $shot"

# ---- Pages cut short or damaged ---------------------------------------------------------------
# expect_problem FILE TEXT: the page shows TEXT in its problem box, keeps the player hidden and
# raises no script error.
expect_problem() {
    browse "file://$1" "$1.dom" --dump-dom
    quiet "as $(basename "$1")"
    local said
    said=$(shown_problem "$1.dom")
    case "$said" in
    *"$2"*) ;;
    *) fail "$(basename "$1"): expected the message '$2', the page says '$said'" ;;
    esac
    grep -q '<div id="vx-main" hidden="">' "$1.dom" || fail "$(basename "$1"): the player is shown all the same"
}

head -c $((bytes * 6 / 10)) "$page" >"$work/cut.html"
expect_problem "$work/cut.html" "The recording in this page is truncated: it holds "

sed 's/"end":true}<\/script>/"end":true,}<\/script>/' "$page" >"$work/broken.html"
expect_problem "$work/broken.html" "The recording in this page is damaged: it is not valid JSON"

sed 's/"scene":\[\[/"scene":[[99999999,/' "$page" >"$work/dangling.html"
expect_problem "$work/dangling.html" \
    "The recording in this page is malformed: the screen of frame 0 refers to a drawing that is not there."

sed 's/"version":2,/"version":7,/' "$page" >"$work/version.html"
expect_problem "$work/version.html" "The recording in this page is malformed: its version 7 is not one this page reads"

head -c "$(grep -bo 'function drawScreen' "$page" | head -1 | cut -d: -f1)" "$page" >"$work/noscript.html"
expect_problem "$work/noscript.html" "The replay did not start: this page is incomplete"

echo "replay page: $bytes bytes, $frames frames, first frame laid out $first ms after the page started" \
    "(floor $floor ms; tries, page/floor ms:$tries);" \
    "screenshot of frame $mid: $shot"
