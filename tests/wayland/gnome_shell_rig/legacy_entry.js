// GNOME Shell 44 and earlier load an extension as a script that takes
// the shell's modules through the legacy imports.
const { Clutter, Gio } = imports.gi;
const Keyboard = imports.ui.status.keyboard;
const Main = imports.ui.main;

// @RIG@

function init() {
}

function enable() {
    enableRig();
}

function disable() {
    disableRig();
}
