#!/bin/sh
# Builds the Debian package from this build, unpacks it into a temporary root, and starts the
# launcher under Xvfb as a new user: the main window appears and the user's installation is
# written; a second start reuses it; a damaged one is repaired; a newer package's directory
# reaches it, bookmarks kept, and an older one's never replaces a newer directory; a launcher
# failure reaches the user as a dialog.
#
#   test_package.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$("$src/scripts/package" --build-dir "$build" --out "$work" | tail -n 1)
[ -f "$deb" ] || fail "no package written"
dpkg-deb --field "$deb" Depends | grep -q libsqlite3-0 || fail "the engine is not a dependency"
dpkg-deb --field "$deb" Depends Recommends | grep -q qt6-translations-l10n || fail "Qt's Russian texts are not declared"
dpkg-deb --field "$deb" Recommends | grep -q qt6-wayland || fail "the Wayland plugin is not recommended"

root="$work/root"
dpkg -x "$deb" "$root"
for f in usr/bin/vestgrad opt/vestgrad/vestgrad opt/vestgrad/Data.dat opt/vestgrad/User.dat \
    opt/vestgrad/Map usr/share/applications/io.github.vestgrad.Vestgrad.desktop \
    usr/share/metainfo/io.github.vestgrad.Vestgrad.metainfo.xml usr/share/icons/hicolor/scalable/apps/vestgrad.svg \
    usr/share/icons/hicolor/48x48/apps/vestgrad.png usr/share/icons/hicolor/256x256/apps/vestgrad.png \
    usr/share/doc/vestgrad/copyright usr/share/man/man1/vestgrad.1.gz; do
    [ -e "$root/$f" ] || fail "$f missing from the package"
done
[ "$(readlink "$root/opt/vestgrad/Data.dll")" = "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/libsqlite3.so.0" ] ||
    fail "Data.dll does not link to the system engine"
desktop-file-validate "$root/usr/share/applications/io.github.vestgrad.Vestgrad.desktop" || fail "desktop entry"
grep -q '^Name=Вестград 2008$' "$root/usr/share/applications/io.github.vestgrad.Vestgrad.desktop" || fail "menu name"
grep -q '^StartupWMClass=vestgrad$' "$root/usr/share/applications/io.github.vestgrad.Vestgrad.desktop" || fail "window class"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/io.github.vestgrad.Vestgrad.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log"; fail "AppStream data"; }
lintian --fail-on error "$deb" || fail "lintian reports errors"

home="$work/home"
user="$home/.local/share/vestgrad"
mkdir -p "$home"

# Starts the launcher as that user, waits for the main window on the X server, then ends it.
start() {
    HOME=$home VESTGRAD_SYSTEM_DIR="$root/opt/vestgrad" LOG="$work/run.log" LAUNCHER="$root/usr/bin/vestgrad" USERDIR="$user" \
        xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
        unset QT_QPA_PLATFORM XDG_DATA_HOME
        "$LAUNCHER" >"$LOG" 2>&1 &
        pid=$!
        i=0
        while [ $i -lt 240 ]; do
            # The main window itself: the toolkit also names its 1x1 helper window after the
            # program, from the splash on, before the start-up steps have run.
            if xwininfo -root -tree 2>/dev/null | grep -q "\"Вестград 2008\": (\"vestgrad\""; then
                # A swapped-in directory is kept only once the start has passed; ending the
                # program before that would rightly put the old one back.
                j=0
                while [ $j -lt 120 ] && { [ -e "$USERDIR/Data.bak" ] || [ -e "$USERDIR/Data_Update.dat" ]; }; do
                    sleep 0.5; j=$((j + 1))
                done
                sleep 1
                kill $pid; wait $pid 2>/dev/null; exit 0
            fi
            kill -0 $pid 2>/dev/null || exit 3
            sleep 0.5; i=$((i + 1))
        done
        kill $pid; exit 4'
}

start || { cat "$work/run.log" >&2; fail "the main window did not appear on the first start"; }
[ -f "$user/Data.dat" ] && [ ! -L "$user/Data.dat" ] || fail "Data.dat is not the user's own copy"
[ -f "$user/User.dat" ] && [ ! -L "$user/User.dat" ] || fail "User.dat is not the user's own copy"
[ -x "$user/vestgrad" ] || fail "the program is not in the user's installation"
[ -L "$user/Map" ] && [ -d "$user/Map" ] || fail "the map is not linked"
cmp -s "$root/opt/vestgrad/install.stamp" "$user/.install.stamp" || fail "the installation is not stamped"

# A bookmark of the user's; the second start must keep the installation as it is.
sqlite3 "$user/User.dat" "INSERT INTO Favore_Tab (ID, NAME) VALUES (77, 'My firms')"
printf '[Test]\nKept=1\n' >>"$user/vestgrad.ini"
before=$(ls -i "$user/Data.dat" | cut -d' ' -f1)
start || { cat "$work/run.log" >&2; fail "the main window did not appear on the second start"; }
[ "$(ls -i "$user/Data.dat" | cut -d' ' -f1)" = "$before" ] || fail "the second start replaced Data.dat"
[ ! -e "$user/Data_Update.dat" ] || fail "the second start offered an update"

# A damaged installation: the directory, the program and a link gone. The next start mends it.
rm -f "$user/Data.dat" "$user/vestgrad" "$user/Map"
start || { cat "$work/run.log" >&2; fail "the main window did not appear in a damaged installation"; }
[ -f "$user/Data.dat" ] && [ -x "$user/vestgrad" ] && [ -L "$user/Map" ] || fail "the damaged installation was not repaired"
[ "$(sqlite3 "$user/User.dat" "SELECT NAME FROM Favore_Tab WHERE ID = 77")" = "My firms" ] ||
    fail "the repair lost the user's bookmarks"

# A newer package: its directory is marked and carries a later date of its own, the stamp changes.
restamp() { printf '%s\n%s\n' "$1" "$(sha256sum "$root/opt/vestgrad/Data.dat" | cut -d' ' -f1)" >"$root/opt/vestgrad/install.stamp"; }
sqlite3 "$root/opt/vestgrad/Data.dat" "UPDATE FIRM SET NAME = 'NEW FIRM OF THE PACKAGE' WHERE ID = (SELECT MIN(ID) FROM FIRM);
    UPDATE SETTINGS SET \"Set\" = '01.01.2100' WHERE NAME = 'Base_Update'"
restamp next
start || { cat "$work/run.log" >&2; fail "the main window did not appear after the upgrade"; }
[ "$(sqlite3 "$user/Data.dat" "SELECT COUNT(*) FROM FIRM WHERE NAME = 'NEW FIRM OF THE PACKAGE'")" = 1 ] ||
    fail "the newer directory did not reach the user's installation"
[ "$(sqlite3 "$user/User.dat" "SELECT NAME FROM Favore_Tab WHERE ID = 77")" = "My firms" ] ||
    fail "the user's bookmarks were lost in the upgrade"
grep -q '^Kept=1$' "$user/vestgrad.ini" || fail "the user's settings were lost in the upgrade"

# The user takes a still newer directory through the program; an older package's stays out.
sqlite3 "$user/Data.dat" "UPDATE SETTINGS SET \"Set\" = '01.01.2102' WHERE NAME = 'Base_Update'"
sqlite3 "$root/opt/vestgrad/Data.dat" "UPDATE FIRM SET NAME = 'OLDER FIRM OF THE PACKAGE' WHERE ID = (SELECT MIN(ID) FROM FIRM);
    UPDATE SETTINGS SET \"Set\" = '01.06.2101' WHERE NAME = 'Base_Update'"
restamp later
start || { cat "$work/run.log" >&2; fail "the main window did not appear after a downgrade"; }
[ ! -e "$user/Data_Update.dat" ] || fail "an older package offered its directory"
[ "$(sqlite3 "$user/Data.dat" "SELECT COUNT(*) FROM FIRM WHERE NAME = 'OLDER FIRM OF THE PACKAGE'")" = 0 ] ||
    fail "an older package replaced the user's newer directory"
cmp -s "$root/opt/vestgrad/install.stamp" "$user/.install.stamp" || fail "the downgraded package is not stamped"

# An older edition stays out whatever its offer date says.
sqlite3 "$user/Data.dat" "UPDATE SETTINGS SET \"Set\" = '01.03.2008' WHERE NAME = 'Base_Edition'"
sqlite3 "$root/opt/vestgrad/Data.dat" "UPDATE SETTINGS SET \"Set\" = '01.02.2008' WHERE NAME = 'Base_Edition';
    UPDATE SETTINGS SET \"Set\" = '01.01.2200' WHERE NAME = 'Base_Update'"
restamp older-edition
start || { cat "$work/run.log" >&2; fail "the main window did not appear after an older edition"; }
[ ! -e "$user/Data_Update.dat" ] || fail "a package of an older edition offered its directory"

# A folder that cannot be made: the launcher's sentence reaches the user as a dialog.
touch "$work/not-a-folder"
HOME=$home VESTGRAD_SYSTEM_DIR="$root/opt/vestgrad" LOG="$work/fail.log" LAUNCHER="$root/usr/bin/vestgrad" \
    XDG_DATA_HOME="$work/not-a-folder/data" xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    unset QT_QPA_PLATFORM
    "$LAUNCHER" >"$LOG" 2>&1 &
    pid=$!
    i=0
    while [ $i -lt 120 ]; do
        if xwininfo -root -tree 2>/dev/null | grep -q "\"Вестград 2008\": (\"vestgrad\""; then
            pkill -P $pid; kill $pid 2>/dev/null; exit 0
        fi
        kill -0 $pid 2>/dev/null || exit 3
        sleep 0.5; i=$((i + 1))
    done
    kill $pid; exit 4' || { cat "$work/fail.log" >&2; fail "the launcher's failure showed no dialog"; }
grep -q 'Не удалось создать папку программы' "$work/fail.log" || fail "the launcher's failure is not said in Russian"
echo "package test passed"
