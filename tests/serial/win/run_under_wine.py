#!/usr/bin/env python3
"""Runs serial_wine_check.exe under Wine with COM1 mapped to a pseudo-terminal.

Usage: run_under_wine.py path/to/serial_wine_check.exe

Uses a private WINEPREFIX under /tmp, maps COM1 to the pty's slave and every
other COM port to nothing (so Wine's defaults, the machine's own serial ports among them, are never
reached), sends a line once the program has opened the port, and checks what it
printed. Exit code 0 on success.
"""
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import time


def wine_env(prefix):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    return env


def reg_add(env, name, data):
    subprocess.run(["wine", "reg", "add", r"HKLM\Software\Wine\Ports", "/v", name, "/t",
                    "REG_SZ", "/d", data, "/f"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    exe = os.path.abspath(sys.argv[1])
    prefix = tempfile.mkdtemp(prefix="comwedge-wine-")
    master, slave = pty.openpty()
    slave_path = os.ttyname(slave)
    env = wine_env(prefix)
    try:
        subprocess.run(["wineboot", "-i"], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        reg_add(env, "COM1", slave_path)
        for n in range(2, 17):
            reg_add(env, f"COM{n}", "")
        subprocess.run(["wineserver", "-k"], env=env)
        subprocess.run(["wineserver", "-w"], env=env)

        proc = subprocess.Popen(["wine", exe], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        lines = []
        sent = False
        deadline = time.monotonic() + 60
        for line in proc.stdout:
            line = line.rstrip("\r\n")
            lines.append(line)
            print(line, flush=True)
            if line.startswith("idle-cpu") and not sent:
                os.write(master, b"hel")
                time.sleep(0.2)
                os.write(master, b"lo\r\n")
                sent = True
            if time.monotonic() > deadline:
                proc.kill()
                break
        rc = proc.wait()
        text = "\n".join(lines)
        ok = (rc == 0 and "opened" in lines and "received hello" in lines
              and "closed" in lines)
        cpu = re.search(r"idle-cpu ([0-9.]+)", text)
        if cpu and float(cpu.group(1)) > 0.5:
            print("watcher too busy while idle", flush=True)
            ok = False
        print("OK" if ok else f"FAILED (exit code {rc})", flush=True)
        return 0 if ok else 1
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
        os.close(master)
        os.close(slave)
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
