// GNOME Shell 45 and later load an extension as an ES module whose
// default export is the extension.
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
import * as Keyboard from 'resource:///org/gnome/shell/ui/status/keyboard.js';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';

// @RIG@

export default class TypingTestRig extends Extension {
    enable() {
        enableRig();
    }

    disable() {
        disableRig();
    }
}
