# The script's "back" at the menu's main level on the flat screen writes the settings file and ends the run
# with status 0 before its last frame.
source "$(dirname "$0")/lib.sh" "$@"

store=$WORK/store
mkdir -p "$store"
printf '5 back\n' > "$WORK/back.script"
run back --headless --size 800x600 --frames 60 --storage "$store" --script "$WORK/back.script"
expect_rc back 0
expect_summary back 'summary frames=6 '
[[ -f $store/localUrls ]] || fail "no settings file after back"
