// What a headless GNOME Shell lacks for the typing tests, and what a test
// cannot do from outside: a keyboard on the seat (without one no client
// ever gets the keyboard focus), and over D-Bus (/org/comwedge/Rig on the
// shell's name) the windows' titles, focusing and closing a window, and
// the user's switch to an input source. The shell's modules (Clutter, Gio,
// Main, Keyboard) come from the entry the shell's version loads it with
// (legacy_entry.js, module_entry.js), which the rig puts around this text.
const RigInterface = `<node><interface name="org.comwedge.Rig">
  <method name="Windows"><arg type="as" direction="out"/></method>
  <method name="Focus"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
  <method name="Close"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
  <method name="UseSource"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
  <method name="Focused"><arg type="s" direction="out"/></method>
  <method name="CurrentSource"><arg type="s" direction="out"/></method>
  <method name="Settled"><arg type="b" direction="out"/></method>
</interface></node>`;

function windowTitled(prefix) {
    return global.get_window_actors().map(actor => actor.meta_window)
        .find(window => (window.get_title() || '').startsWith(prefix));
}

class Rig {
    Windows() {
        return global.get_window_actors().map(actor => actor.meta_window.get_title() || '');
    }

    Focused() {
        const window = global.display.focus_window;
        return window ? window.get_title() || '' : '';
    }

    Focus(prefix) {
        const window = windowTitled(prefix);
        if (!window)
            return false;
        Main.activateWindow(window);
        return true;
    }

    Close(prefix) {
        const window = windowTitled(prefix);
        if (!window)
            return false;
        window.delete(global.display.get_current_time_roundtrip());
        return true;
    }

    // Started up, and the overview that the start shows is gone: the
    // keyboard focus may go to windows.
    Settled() {
        if (Main.layoutManager._startingUp)
            return false;
        if (Main.overview.visible)
            Main.overview.hide();
        return !Main.overview.visible;
    }

    CurrentSource() {
        const manager = Keyboard.getInputSourceManager();
        const current = manager.currentSource;
        return `${current ? current.id : ''} ibusReady=${manager._ibusReady} sources=${Object.keys(manager.inputSources).length}`;
    }

    UseSource(index) {
        const source = Keyboard.getInputSourceManager().inputSources[index];
        if (!source)
            return false;
        source.activate(true);
        return true;
    }
}

let keyboard = null;
let exported = null;

function enableRig() {
    const seat = Clutter.get_default_backend().get_default_seat();
    keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
    exported = Gio.DBusExportedObject.wrapJSObject(RigInterface, new Rig());
    exported.export(Gio.DBus.session, '/org/comwedge/Rig');
}

function disableRig() {
    exported.unexport();
    exported = null;
    keyboard = null;
}
