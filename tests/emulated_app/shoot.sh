#!/usr/bin/env bash
# Screenshots of the connected editor against the emulated processor, in English and Chinese,
# under Xvfb at 1300 x 740: the connection and main pages, then the Edit tab and the patch
# settings dialog on a lived-in 12-slot patch, the Edit tab's prompts and toasts, the Global
# Settings pages, the patch list and the capture manager.
#   tests/emulated_app/shoot.sh [OUT_DIR]      (default: build/emulated-shots)
# BUILD names the build folder (default: build); SIZE=WxH another window size (the editor scales
# to it). Writes OUT_DIR/en/*.png and OUT_DIR/zh/*.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
OUT=${1:-$BUILD/emulated-shots}
BIN="$BUILD/bin/qx720_emulated"
SIZE=${SIZE:-1300x740}
if [ ! -x "$BIN" ]; then
  cmake --build "$BUILD" --target qx720_emulated
fi
run() { # lang dir args...
  local lang=$1 dir=$2; shift 2
  xvfb-run -a -s "-screen 0 ${SIZE}x24" "$BIN" --lang "$lang" --size "$SIZE" --shots "$dir" "$@" >/dev/null 2>"$dir.log" \
    || { echo "qx720_emulated failed ($lang $*):"; grep -v '^ALSA' "$dir.log" | tail -5; exit 1; }
}
for lang in en zh; do
  dir="$OUT/$lang"
  rm -rf "${dir:?}"
  mkdir -p "$dir"
  run "$lang" "$dir" --steps "sleep 300; shoot not-connected; wait busy; shoot busy; wait main; shoot main;
    update-flags 0 1; shoot main-update-dot; update-flags 0 0; drum; sleep 900; shoot drum-dialog; close;
    pattern 37; sleep 100; shoot main-pattern; drum; sleep 900; shoot drum-dialog-samba; close; lock internet; wait lock; sleep 200; shoot lock; unlock; quit"
  run "$lang" "$dir" --model qx510 --firmware V2.3.0 --steps "wait main; sleep 200; shoot main-qx510; quit"
  run "$lang" "$dir" --model qx640 --firmware V1.2.0 --steps "wait main; sleep 200; shoot main-qx640; quit"
  run "$lang" "$dir" --first-run --steps "wait main; sleep 200; shoot first-run-tips; ok; sleep 100; shoot first-run-after-ok; quit"
  run "$lang" "$dir" --silent 0xA0000 --step-timeout 300 --steps "wait failed; sleep 200; shoot handshake-failed; quit"
  run "$lang" "$dir" --update-mode --steps "wait update-mode; sleep 200; shoot update-mode; quit"
  # The Global Settings tab: every page on a QX-720, the global EQ with three filters on, and the
  # Controls page of a QX-510.
  run "$lang" "$dir" --firmware V1.0.5 --steps "wait main; tab 2; sleep 500; shoot global-io; global 1; sleep 400;
    shoot global-usb; global 2; sleep 900; shoot global-controls; global 3; sleep 400; shoot global-midi; global 4;
    sleep 600; eq-filter 0; eq-filter 3; eq-filter 6; sleep 400; shoot global-eq; global 5; sleep 400;
    shoot global-display; global 6; sleep 300; shoot global-reset; global 7; sleep 300; shoot global-help; global 8;
    sleep 300; shoot global-software; quit"
  run "$lang" "$dir" --model qx510 --firmware V2.3.0 --steps "wait main; tab 2; sleep 300; global 2; sleep 900;
    shoot global-controls-qx510; quit"
  # The Edit tab on a full 12-slot patch; slot times dim the models that cost more than 160. The
  # target lists glide to their stored target, hence the longer waits before those shots.
  run "$lang" "$dir" --patch full --slot-time 160 --steps "wait main; tab 0; sleep 300; slot 3; sleep 300;
    shoot edit-slot3-list; browser grid; sleep 200; shoot edit-slot3-grid; browser list; slot 9; sleep 300;
    shoot edit-ir; slot 5; sleep 300; shoot edit-eq; notes close; sleep 700; shoot edit-notes-closed; notes open;
    patch-settings; sleep 300; shoot patch-settings-footswitch; settings-tab 1; sleep 1200; shoot patch-settings-quick;
    settings-tab 2; sleep 200; shoot patch-settings-midi; settings-tab 3; sleep 1200; shoot patch-settings-exp1;
    settings-tab 4; sleep 1200; shoot patch-settings-exp2; settings-tab 5; sleep 200; shoot patch-settings-exp3; close; quit"
  # The patch upload form from the patch list's menu, filled in, its lower rows, the cover's crop
  # dialog and the form with the cover.
  run "$lang" "$dir" --community --steps "wait main; signed-in-as Player; tab 0; sleep 300; patch-menu 3;
    patch-menu-pick Upload Cloud; sleep 1500; upload-fill; sleep 400; shoot upload-patch-form; upload-scroll 100;
    sleep 300; shoot upload-patch-form-lower; upload-cover; sleep 300; shoot upload-crop; crop-sure; sleep 800;
    shoot upload-patch-form-cover; quit"
  run "$lang" "$dir" --community --steps "wait main; signed-in-as Player; tab 0; sleep 300; patch-menu 3;
    patch-menu-pick Upload Cloud; sleep 1500; upload-scroll 100; sleep 300; upload-help video; sleep 300;
    shoot upload-help-video; close; sleep 200; upload-captures 0; sleep 1500; shoot upload-capture-form; quit"
  # What the processor holds: the global tempo switched on (the tool bar's tempo in the accent
  # colour), "Drum Sync" on, a slot dragged and the patch saved, then chosen again (the chain
  # comes back in its new order)
  run "$lang" "$dir" --patch full --steps "wait main; tab 0; sleep 300; global-tempo on 140; sleep 300; shoot edit-global-tempo;
    drum; sleep 900; drum-sync; sleep 200; shoot drum-dialog-sync; close; slot-drag 0 2; sleep 300; shoot edit-slot-dragged;
    save-patch; sleep 300; patch-row 1; sleep 500; patch-row 0; expect-chain; sleep 300; shoot edit-saved-chain; quit"
  # The routing nodes of a QX-510 (its own output entries) and its patch settings
  run "$lang" "$dir" --model qx510 --firmware V2.3.0 --patch full --steps "wait main; tab 0; sleep 300; routing-node a-in; sleep 200;
    shoot routing-qx510-a-input; routing-node a-out; sleep 200; shoot routing-qx510-a-output; routing-node b-out; sleep 200;
    shoot routing-qx510-b-output; patch-settings; settings-tab 5; sleep 300; shoot patch-settings-qx510-exp3; quit"
  run "$lang" "$dir" --patch gaps --steps "wait main; tab 0; sleep 300; scene 1; sleep 300; shoot edit-scene2-gaps; quit"
  # routing nodes, the template menu and Save Template
  run "$lang" "$dir" --patch full --steps "wait main; tab 0; sleep 300; routing-node a-in; sleep 200; shoot routing-a-input;
    routing-node a-out; sleep 200; shoot routing-a-output; routing-node b-out; sleep 200; shoot routing-b-output;
    routing-node b-in; routing-pick Source 6; sleep 400; shoot routing-b-input-none; routing-pick Source 0; sleep 300;
    templates; sleep 300; template-sub factory; sleep 200; shoot template-menu; template-pick 1; sleep 500;
    routing-node split; sleep 200; shoot routing-split; routing-pick Mode 1; sleep 400; shoot routing-split-mode-ii;
    routing-node mix; sleep 200; shoot routing-mix; templates; sleep 300; template-sub user; sleep 200;
    shoot template-menu-user; template-sub factory; template-pick 4; sleep 600; routing-node split; sleep 200;
    shoot routing-end-of-row-split; save-menu; sleep 300; shoot save-menu; close; sleep 100; save-template; sleep 300; shoot save-template; quit"
  # the Edit tab's prompts and toasts: overload, a dimmed model, a slot's menu, the scene rename and a user IR's menu
  run "$lang" "$dir" --patch full --slot-time 160 --steps "wait main; tab 0; sleep 300; overload; sleep 300; shoot prompt-overload;
    close; slot 3; sleep 300; model 10; sleep 200; shoot prompt-caution; close; slot-menu 2; sleep 200; shoot slot-menu;
    menu-pick Copy; sleep 100; shoot toast-copy; sleep 2100; slot-menu 4; menu-pick Paste; sleep 200; shoot prompt-paste;
    close; slot-menu 4; menu-pick Delete; sleep 200; shoot prompt-delete-slot; close; scene-rename; sleep 200;
    shoot prompt-scene-rename; close; slot 9; sleep 300; model-menu 30; sleep 200; shoot ir-menu; menu-pick Rename;
    sleep 200; shoot prompt-ir-rename; close; model-menu 30; menu-pick Delete; sleep 200; shoot prompt-ir-delete; close;
    patch-name Night Drive; sleep 100; shoot toast-patch-rename; quit"
  # the patch list: a modified patch with " *", a multi-selection, the row menu with its Import
  # sub-menu and a grey Paste, the Style tab with a group open, a hovered previous button, the
  # clear's prompt and its progress while the processor holds its acknowledgements back
  run "$lang" "$dir" --patch full --steps "wait main; tab 0; sleep 300; patch-row 7; sleep 900; patch-star 1; sleep 300;
    shoot patchlist-selected-modified; patch-row 9 ctrl; patch-row 12 ctrl; sleep 200; shoot patchlist-multi-selection;
    patch-menu 12; sleep 200; patch-menu-pick Import Patch; sleep 300; shoot patchlist-menu-import; close; patch-row 7;
    patch-menu 3; patch-menu-pick select Style; sleep 200; patch-menu-pick Rock; sleep 1500; patch-menu 8;
    patch-menu-pick select Style; patch-menu-pick Rock; sleep 1500; patch-tab style; sleep 200; patch-group 0; sleep 300;
    shoot patchlist-style-tab; patch-tab all; step-hover previous; sleep 200; shoot patchlist-hover-previous;
    ack-hold 0x5000001; patch-menu 5; patch-menu-pick Delete Patch; sleep 200; shoot patchlist-delete-prompt; prompt-ok;
    sleep 400; shoot patchlist-delete-progress; quit"
  # the capture manager: every slot with a free slot's grey menu and a used slot's menu, then select
  # mode with one tick
  run "$lang" "$dir" --patch full --steps "wait main; tab 0; sleep 300; captures 0=Plexi_Crunch 2=Tweed_Deluxe 5=Recto_Modern;
    capture-manager; sleep 600; capture-more 1; sleep 200; shoot capture-manager-free-menu; capture-more 1; capture-more 2;
    sleep 200; shoot capture-manager-used-menu; capture-more 2; capture-select; sleep 200; capture-tick 5; sleep 200;
    shoot capture-manager-select; quit"
  # a capture slot's knob panel with its manage button, and the manager that button opens
  run "$lang" "$dir" --patch capture --steps "wait main; tab 0; captures 0=Plexi_Crunch; slot 10; sleep 400;
    shoot edit-capture-slot; knob-more; sleep 600; shoot capture-manager-from-knobs; quit"
  # the community account: the user button signed out, the sign-in dialog (a hint, typed, the password
  # shown, the busy overlay), the avatar after the sign-in, the user menu, Log Out and the initial
  run "$lang" "$dir" --community --steps "wait main; sleep 300; shoot user-signed-out; user-button; sleep 300;
    shoot sign-in-dialog; login-submit; sleep 150; shoot sign-in-hint; login-type player@example.com s3cret!pw; login-eye;
    sleep 100; shoot sign-in-password-shown; login-submit; sleep 400; shoot sign-in-busy; sleep 1500; shoot signed-in-avatar;
    user-button; sleep 300; shoot user-menu; user-menu 1; sleep 300; shoot user-menu-my-uploads; user-button; sleep 200;
    user-menu 4; sleep 300; shoot logged-out; signed-in-as Zed; sleep 300; shoot signed-in-initial; quit"
  # the community tab: the shared patches with three cards (two avatars, one letter), a card
  # downloading, the shared captures (a category icon), the Downloads page with the downloaded
  # folder open, a patch file's audition button and the audition running
  run "$lang" "$dir" --community --steps "wait main; signed-in-as Player; tab 3; sleep 900; shoot community-presets;
    cloud-download 1; sleep 300; shoot community-downloading; sleep 1800; community-row 1; sleep 900;
    shoot community-tones; community-row 2; sleep 500; downloads-folder 0; sleep 300; shoot community-downloads;
    downloads-hover Rhythm.prst; sleep 200; shoot community-downloads-audition; downloads-listen Rhythm.prst; sleep 1500;
    shoot community-downloads-auditioning; quit"
  # the patch list's import from the downloads store: the import page over the Edit tab
  run "$lang" "$dir" --community --steps "wait main; signed-in-as Player; tab 3; sleep 900; cloud-download 0; sleep 2500;
    tab 0; sleep 500; patch-menu 5; sleep 200; patch-menu-pick Import Patch; sleep 300; patch-menu-pick Choose Dowloaded;
    sleep 500; shoot import-from-downloads; quit"
  # downloaded captures: one imported from the Downloads page, then the capture manager's "Import
  # from cloud" with its import page and the capture import dialog with the offered slot ticked
  run "$lang" "$dir" --community --steps "wait main; signed-in-as Player; tab 3; sleep 900; community-row 1; sleep 900;
    cloud-download 0; wait-downloads 1; community-row 2; sleep 500; downloads-folder 0; sleep 300; downloads-import Amp.tone;
    sleep 500; shoot capture-import-from-downloads; quit"
  run "$lang" "$dir" --community --steps "wait main; signed-in-as Player; tab 3; sleep 900; community-row 1; sleep 900;
    cloud-download 0; wait-downloads 1; tab 0; sleep 500; captures 0=Plexi_Crunch 2=Tweed_Deluxe; capture-manager; sleep 600;
    shoot capture-manager-import-cloud; capture-import-cloud; sleep 500; shoot capture-import-page; import-tick Amp.tone;
    import-next; sleep 500; shoot capture-import-from-cloud; quit"
  # the update roads: the firmware page of a QX-720 and a QX-510, the offer and the download bar,
  # the software page's offer, the update-mode page mid-update and the wireless-driver prompt
  run "$lang" "$dir" --updates --steps "wait main; tab 2; sleep 300; global 9; sleep 400; shoot firmware-page;
    fw-check; sleep 600; shoot firmware-offer; prompt-ok; sleep 700; shoot firmware-downloading; sleep 3500;
    shoot firmware-download-complete; close; global 8; sleep 300; sw-check; sleep 600; shoot software-offer; close;
    wireless-prompt; sleep 300; shoot wireless-prompt; quit"
  run "$lang" "$dir" --model qx510 --firmware V2.3.0 --steps "wait main; tab 2; sleep 300; global 9; sleep 400;
    shoot firmware-page-qx510; quit"
  run "$lang" "$dir" --update-mode --steps "wait update-mode; update-progress 42; sleep 300; shoot update-mode-progress; quit"
  rm -f "$dir.log"
done
echo "screenshots in $OUT/en and $OUT/zh"
