#!/usr/bin/env python3
"""Fails when the build or the tests need something tools/install-deps.sh
does not install.

A machine where the project was built before hides a missing package: the
build finds it, every check passes, and only a newcomer's fresh machine
stops. So every need is traced to the Debian package that holds it on this
machine (dpkg -S), and that package must be in install-deps's list, pulled in
by one that is (Depends and Pre-Depends, as apt installs without
recommends), or part of every Debian system (Essential or Priority
required, what a minimal root has).

The needs:
  - every module of a REQUIRED pkg_check_modules, by its .pc file;
  - every REQUIRED find_package, by what the build's cache found for it;
  - every REQUIRED find_program, by the program the cache names;
  - every program the scripts call (tools/ but the benchmark command,
    tests/, .ci/), the programs the test, bench and demo sources start, and
    the commands of the CMake files' tests and custom commands.

With --program, only what tools/run.sh builds and runs (the program and
its demonstration, not the tests) is checked, against the list of
install-deps --program --list.

usage: check_install_deps.py [--program] SOURCE_DIR PACKAGE_LIST CMAKE_CACHE...
PACKAGE_LIST is a file of package names, one a line (install-deps --list).
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

# Where a fresh machine's programs are: /usr/local is empty there.
SYSTEM_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"
PKG_KEYWORDS = {"REQUIRED", "QUIET", "IMPORTED_TARGET", "GLOBAL", "NO_CMAKE_PATH",
                "NO_CMAKE_ENVIRONMENT_PATH"}
# Module-mode find_package calls and the cache entries that show what they
# found; config-mode ones are traced by their <Name>_DIR.
MODULE_PACKAGES = {
    "PkgConfig": ["PKG_CONFIG_EXECUTABLE"],
    "X11": ["X11_X11_LIB", "X11_X11_INCLUDE_PATH/X11/Xlib.h"],
    "Threads": [],  # the C library's own
}
SKIPPED_DIRS = {"build", "dist", ".git"}


class Scope:
    """Which files say what is needed: everything the test command builds and
    runs, or only what tools/run.sh does (the program without its tests, and
    the demonstration, which shares the tests' X server helpers)."""

    def __init__(self, source, program_only):
        self.source = source
        self.program_only = program_only

    def wanted(self, path):
        parts = path.relative_to(self.source).parts
        if SKIPPED_DIRS & set(parts):
            return False
        if not self.program_only:
            return True
        if parts[0] in ("bench", "fuzz"):
            return False
        return parts[0] != "tests" or parts[:2] == ("tests", "support")

    def cmake_files(self):
        for path in sorted(self.source.rglob("*")):
            if (path.name == "CMakeLists.txt" or path.suffix == ".cmake") and self.wanted(path):
                yield path

    def scripts(self):
        if self.program_only:
            return [self.source / "tools" / name
                    for name in ("run.sh", "builds.sh", "install-deps.sh", "runs-32bit.sh")]
        # The benchmark command installs what only it needs (gnuplot) itself.
        scripts = [self.source / ".ci/run"]
        scripts += [s for s in sorted((self.source / "tools").glob("*.sh")) if s.name != "bench.sh"]
        return scripts + sorted((self.source / "tests").rglob("*.sh"))

    def sources(self):
        folders = ("tools/demo", "tests/support") if self.program_only else \
            ("tests", "bench", "tools/demo")
        for folder in folders:
            for path in sorted((self.source / folder).rglob("*")):
                if path.suffix in (".cpp", ".h", ".c"):
                    yield path


def calls(text, name):
    """The argument lists of every call of the CMake command `name`."""
    for match in re.finditer(r"\b%s\s*\(([^)]*)\)" % name, text, re.IGNORECASE):
        body = re.sub(r"#[^\n]*", "", match.group(1))
        yield body.split()


def read_cache(path):
    entries = {}
    for line in Path(path).read_text(errors="replace").splitlines():
        match = re.match(r"([^#/][^:=]*):(\w+)=(.*)", line)
        if match:
            entries[match.group(1)] = match.group(3)
    return entries


def cached_paths(caches, key):
    """The paths the builds' caches hold under `key`."""
    return [c[key] for c in caches if c.get(key, "").startswith("/")]


class Needs:
    """What the build and tests need: (file on this machine, why) pairs, and
    needs that could not be traced to a file at all."""

    def __init__(self):
        self.files = []
        self.untraced = []

    def file(self, path, why):
        self.files.append((path, why))

    def fail(self, why):
        self.untraced.append(why)


def cmake_needs(scope, caches, needs):
    source = scope.source
    x11_components = set()
    for path in scope.cmake_files():
        text = path.read_text(errors="replace")
        where = str(path.relative_to(source))
        x11_components |= set(re.findall(r"\bX11::(\w+)", text))
        for args in calls(text, "pkg_check_modules"):
            if "REQUIRED" not in args:
                continue
            for module in args[1:]:
                if module in PKG_KEYWORDS:
                    continue
                module = re.split(r"[<>=]", module)[0]
                pc_dir = subprocess.run(["pkg-config", "--variable=pcfiledir", module],
                                        capture_output=True, text=True).stdout.strip()
                why = f"pkg-config module {module} ({where})"
                if pc_dir:
                    needs.file(os.path.join(pc_dir, module + ".pc"), why)
                else:
                    needs.fail(f"{why}: not on this machine")
        for args in calls(text, "find_package"):
            if "REQUIRED" not in args:
                continue
            name = args[0]
            why = f"find_package({name}) ({where})"
            if name in MODULE_PACKAGES:
                for entry in MODULE_PACKAGES[name]:
                    # an entry may name a file inside the folder the cache holds
                    key, _, inside = entry.partition("/")
                    traced = [os.path.join(v, inside) if inside else v
                              for v in cached_paths(caches, key)]
                    if not traced:
                        needs.fail(f"{why}: {key} is not in the build's cache")
                    for value in traced:
                        needs.file(value, why)
                continue
            dirs = cached_paths(caches, name + "_DIR")
            if not dirs:
                needs.fail(f"{why}: cannot tell from the build's cache where it was found"
                           " (a module-mode package: name its cache entries in MODULE_PACKAGES)")
            for folder in dirs:
                configs = sorted(Path(folder).glob("*onfig.cmake")) or [Path(folder)]
                needs.file(str(configs[0]), why)
        for args in calls(text, "find_program"):
            if "REQUIRED" not in args:
                continue
            variable = args[0]
            why = f"find_program({variable}) ({where})"
            values = cached_paths(caches, variable)
            if not values:
                needs.fail(f"{why}: not in the build's cache")
            for value in values:
                needs.file(value, why)
        # The commands the build and the tests run by name.
        for match in re.finditer(r"\bCOMMAND\s+([A-Za-z][\w.+-]*)\b", text):
            found = shutil.which(match.group(1), path=SYSTEM_PATH)
            if found:
                needs.file(found, f"program {match.group(1)} ({where})")
    for component in sorted(x11_components):
        key = f"X11_{component}_LIB"
        values = cached_paths(caches, key)
        if not values:
            needs.fail(f"X11::{component}: {key} is not in the build's cache")
        for value in values:
            needs.file(value, f"X11::{component}")
    # The compilers and the build tool each build found.
    for cache in caches:
        for key in ("CMAKE_C_COMPILER", "CMAKE_CXX_COMPILER", "CMAKE_MAKE_PROGRAM"):
            value = cache.get(key, "")
            if value:
                found = value if value.startswith("/") else shutil.which(value, path=SYSTEM_PATH)
                if found:
                    needs.file(found, key)
                else:
                    needs.fail(f"{key} {value}: not on this machine")


SHELL_WORDS = set("""
if then else elif fi case esac for while until do done in function select time
! { } [[ ]] [ . : source exec eval export local declare readonly set unset shift
return exit break continue trap wait cd pwd echo printf read test true false
type command hash builtin let alias ulimit umask getopts jobs kill mapfile
pushd popd shopt
""".split())
# Words after which the next word is the command that runs.
PREFIX_WORDS = {"exec", "command", "sudo", "nice", "setsid", "env", "then", "do",
                "else", "!", "time", "xargs", "timeout", "unshare"}


def shell_code(text):
    """The script with quoted strings emptied, comments, here-documents,
    arithmetic and array literals dropped: what is left is commands."""
    out, i, heredocs = [], 0, []
    while i < len(text):
        c = text[i]
        if c == "\\":
            i += 2
            continue
        if c == "'":
            end = text.find("'", i + 1)
            i = len(text) if end < 0 else end + 1
            out.append("''")
            continue
        if c == '"':
            # Commands inside a double-quoted $(...) are left unread.
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""')
            continue
        if c == "#" and (i == 0 or text[i - 1] in " \t\n;"):
            end = text.find("\n", i)
            i = len(text) if end < 0 else end
            continue
        if text.startswith("<<", i):
            match = re.match(r"<<-?\s*['\"]?(\w+)['\"]?", text[i:])
            if match:
                heredocs.append(match.group(1))
                i += match.end()
                continue
        if c == "\n" and heredocs:
            out.append("\n")
            for marker in heredocs:
                match = re.compile(r"^\s*%s\s*$" % re.escape(marker), re.MULTILINE).search(text, i + 1)
                i = len(text) if not match else match.end()
            heredocs = []
            continue
        opener = re.match(r"\(\(|\$\(\(|\w+=\(|\w+\+=\(", text[i:i + 40])
        if opener:
            depth, j = 0, i
            while j < len(text):
                if text[j] == "(":
                    depth += 1
                elif text[j] == ")":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            i = j + 1
            out.append(" ")
            continue
        out.append(c)
        i += 1
    return "".join(out)


def shell_functions(text):
    return set(re.findall(r"^\s*(?:function\s+)?([\w-]+)\s*\(\)", text, re.MULTILINE))


def shell_commands(text):
    """Command names of a shell script, by a plain reading: the first word of
    each simple command, past assignments and prefix words like timeout."""
    code = shell_code(text)
    code = re.sub(r"\[\[.*?\]\]", " ", code)
    code = re.sub(r"\$\{[^}]*\}", "x", code)
    # case labels: `pattern)` at the start of a line
    code = re.sub(r"(?m)^\s*[^\s()]+\)", " ", code)
    for part in re.split(r"\|\||&&|[|;&(){}`\n]|\$\(", code):
        words = part.split()
        while words:
            word = words[0]
            if re.match(r"^\w+=", word) or word in PREFIX_WORDS or word.startswith("-") \
                    or re.match(r"^[\d.]+[smhd]?$", word):
                words.pop(0)
                continue
            break
        if not words:
            continue
        word = words[0]
        if re.match(r"^[A-Za-z][\w.+-]*$|^/", word) and word not in SHELL_WORDS:
            yield word


def script_needs(scope, needs):
    source = scope.source
    scripts = [s for s in scope.scripts() if s.is_file()]
    # Functions of one script are often called from another that sources it.
    functions = set()
    for script in scripts:
        functions |= shell_functions(script.read_text(errors="replace"))
    for script in scripts:
        where = str(script.relative_to(source))
        for word in sorted(set(shell_commands(script.read_text(errors="replace"))) - functions):
            if word.startswith("/"):
                if word.startswith(("/usr/", "/bin/", "/sbin/")):
                    needs.file(word, f"program {word} ({where})")
                continue
            found = shutil.which(word, path=SYSTEM_PATH)
            if found:
                needs.file(found, f"program {word} ({where})")
            elif (source / word).exists() or "/" in word:
                continue
            else:
                needs.fail(f"program {word} ({where}): not on this machine")


def source_needs(scope, needs):
    """Programs the C++ tests, benches and the demo start: absolute paths of
    system programs, the name execvp or posix_spawnp is given, and the first
    word of an argument list when it names a program here."""
    source = scope.source
    for path in scope.sources():
        text = path.read_text(errors="replace")
        where = str(path.relative_to(source))
        for program in re.findall(r'"(/usr/s?bin/[\w.+-]+|/s?bin/[\w.+-]+)"', text):
            needs.file(program, f"program {program} ({where})")
        named = re.findall(r'\b(?:execvp|execlp|posix_spawnp)\s*\([^"]*?"([\w.+-]+)"', text)
        for word in named:
            found = shutil.which(word, path=SYSTEM_PATH)
            if found:
                needs.file(found, f"program {word} ({where})")
            else:
                needs.fail(f"program {word} ({where}): not on this machine")
        # Command lines given to a shell (std::system): a literal with a pipe
        # or a list in it, or a word and then an option.
        for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', text):
            if re.search(r"\||&&|;", literal) or re.match(r"\s*[a-z][\w.+-]*\s+-", literal):
                for word in set(shell_commands(literal)):
                    found = shutil.which(word, path=SYSTEM_PATH)
                    if found:
                        needs.file(found, f"program {word} ({where})")
        for word in re.findall(r'\{\s*"([A-Za-z][\w.+-]*)"\s*,', text):
            found = shutil.which(word, path=SYSTEM_PATH)
            if found and word not in SHELL_WORDS:
                needs.file(found, f"program {word} ({where})")


def owners(paths):
    """Which installed package holds each path; merged /usr means a file may be
    recorded under /bin or /usr/bin, through a link or not."""
    candidates = {}
    for path in paths:
        forms = [path, os.path.realpath(path)]
        for form in list(forms):
            if form.startswith("/usr/"):
                forms.append(form[4:])
            elif form.startswith(("/bin/", "/sbin/", "/lib")):
                forms.append("/usr" + form)
        candidates[path] = list(dict.fromkeys(forms))
    everything = sorted({f for forms in candidates.values() for f in forms})
    result = subprocess.run(["dpkg", "-S"] + everything, capture_output=True, text=True)
    holder = {}
    for line in result.stdout.splitlines():
        packages, _, file = line.partition(": ")
        if file in holder or "diversion" in line:
            continue
        holder[file] = list(dict.fromkeys(p.strip().split(":")[0] for p in packages.split(",")))
    return {path: next((holder[f] for f in forms if f in holder), None)
            for path, forms in candidates.items()}


def installed_packages():
    fields = "${Package}\\t${Essential}\\t${Priority}\\t${Provides}\\t${Depends}\\t${Pre-Depends}\\t${db:Status-Abbrev}\\n"
    out = subprocess.run(["dpkg-query", "-W", "-f=" + fields], capture_output=True,
                         text=True, check=True).stdout
    depends, base, provides = {}, set(), {}
    for line in out.splitlines():
        name, essential, priority, provided, dep, predep, status = (line.split("\t") + [""] * 7)[:7]
        if not status.startswith("ii"):
            continue
        alternatives = []
        for clause in (dep + "," + predep).split(","):
            names = [re.sub(r"[\s(].*", "", a.strip()).split(":")[0] for a in clause.split("|")]
            names = [n for n in names if n]
            if names:
                alternatives.append(names)
        depends.setdefault(name, []).extend(alternatives)
        for virtual in provided.split(","):
            virtual = re.sub(r"[\s(].*", "", virtual.strip())
            if virtual:
                provides.setdefault(virtual, set()).add(name)
        if essential == "yes" or priority == "required":
            base.add(name)
    return depends, provides, base


def closure(roots, depends, provides):
    """Every installed package that installing `roots` pulls in."""
    seen, stack = set(), list(roots)
    while stack:
        name = stack.pop()
        for real in ({name} if name in depends else set()) | provides.get(name, set()):
            if real in seen:
                continue
            seen.add(real)
            for alternatives in depends.get(real, []):
                stack.extend(alternatives)
    return seen


def main():
    args = sys.argv[1:]
    program_only = bool(args) and args[0] == "--program"
    if program_only:
        args = args[1:]
    if len(args) < 3:
        print(__doc__)
        return 2
    scope = Scope(Path(args[0]).resolve(), program_only)
    listed = [line.split(":")[0].strip() for line in Path(args[1]).read_text().splitlines()
              if line.strip()]
    caches = [read_cache(c) for c in args[2:] if Path(c).is_file()]
    needs = Needs()
    cmake_needs(scope, caches, needs)
    script_needs(scope, needs)
    source_needs(scope, needs)

    depends, provides, base = installed_packages()
    not_installed = [p for p in listed if p not in depends]
    pulled_in = closure(listed, depends, provides) | closure(base, depends, provides)

    installer = "tools/install-deps.sh" + (" --program" if program_only else "")
    problems = list(needs.untraced)
    files = sorted({path for path, _ in needs.files})
    held_by = owners(files)
    seen = set()
    for path, why in needs.files:
        if (path, why) in seen:
            continue
        seen.add((path, why))
        packages = held_by.get(path)
        if not os.path.exists(path):
            problems.append(f"{why}: {path} is not on this machine")
        elif packages is None:
            problems.append(f"{why}: {path} belongs to no Debian package here")
        elif not set(packages) & pulled_in:
            problems.append(f"{why}: {path} is in {', '.join(packages)}, which "
                            f"{installer} neither installs nor pulls in")
        else:
            print(f"ok  {why}: {path} ({', '.join(packages)})")
    if not_installed:
        print("listed but not installed here (their dependencies are not followed):",
              " ".join(not_installed))
    if problems:
        print(f"\n{len(problems)} need(s) not covered by {installer}:")
        for problem in problems:
            print("  " + problem)
        return 1
    print(f"\nevery need traced to a package that {installer} installs"
          f" ({len(seen)} needs, {len(listed)} packages listed)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
