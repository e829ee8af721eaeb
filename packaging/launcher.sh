#!/bin/sh
# Starts Вестград 2008 from the user's own installation, made on the first start, refreshed
# after a package upgrade and repaired when a part of it has gone. The program writes into its
# own folder (bookmarks, settings, banner counters, downloaded updates), which a user cannot do
# under /opt.
set -eu

system_dir=${VESTGRAD_SYSTEM_DIR:-/opt/vestgrad}
user_dir=${XDG_DATA_HOME:-${HOME:?}/.local/share}/vestgrad
stamp=install.stamp

# A user who started the program from the menu reads no terminal: the program of the package
# shows the sentence in a dialog of its own when a display is there.
fail() {
    printf 'vestgrad: %s\n' "$1" >&2
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$system_dir/vestgrad" ]; then
        VESTGRAD_LAUNCHER_ERROR=$1 "$system_dir/vestgrad" >/dev/null 2>&1 || true
    fi
    exit 1
}
cannot_write() {
    fail "Не удалось записать файлы программы в папку $user_dir. Проверьте права на эту папку и свободное место на диске."
}

if [ ! -x "$system_dir/vestgrad" ]; then
    fail "Программа не установлена в папке $system_dir. Переустановите пакет vestgrad."
fi

# Copies a file beside its target first, so a killed launcher never leaves half a file.
copy_into() {
    cp -p -- "$1" "$2.part" && mv -f -- "$2.part" "$2" || cannot_write
}

field() { sed -n "$2p" "$1" 2>/dev/null; }

# One SETTINGS date of a directory as YYYYMMDD (empty when it cannot be read).
settings_date() {
    sqlite3 -readonly "$1" "SELECT \"Set\" FROM SETTINGS WHERE NAME = '$2'" 2>/dev/null |
        sed -n -e 's/^\([0-9]\{1,2\}\)\.\([0-9]\{1,2\}\)\.\([0-9]\{4\}\).*/\3 \2 \1/p' \
            -e 's/^\([0-9]\{4\}\)-\([0-9]\{2\}\)-\([0-9]\{2\}\).*/\1 \2 \3/p' |
        { read -r y m d && printf '%04d%02d%02d\n' "$y" "${m#0}" "${d#0}"; } || true
}

# How new a directory is, as one number: its edition's date (SETTINGS "Base_Edition"), then the
# day from which its maker offers the next one ("Base_Update"); empty when neither is readable.
edition() {
    [ -f "$1" ] || return 0
    own=$(settings_date "$1" Base_Edition)
    offer=$(settings_date "$1" Base_Update)
    [ -n "$own$offer" ] || return 0
    printf '%s%s\n' "${own:-00000000}" "${offer:-00000000}"
}

# The package's directory is offered only when it is newer than what the user has or waits
# to take: a directory taken through the program's own update is never replaced by an older one.
offer_directory() {
    new=$(edition "$1")
    [ -n "$new" ] || return 0
    have=$(edition "$user_dir/Data.dat")
    pending=$(edition "$user_dir/Data_Update.dat")
    if [ -n "$pending" ] && { [ -z "$have" ] || [ "$pending" -gt "$have" ]; }; then
        have=$pending
    fi
    if [ -z "$have" ] || [ "$new" -gt "$have" ]; then
        # It goes in through the program's own checked update, which keeps the user's
        # database if the new one cannot start.
        copy_into "$1" "$user_dir/Data_Update.dat"
    fi
}

# Whether every part of the package is in the user's installation (a link to a part that has
# gone counts as missing).
complete() {
    for entry in "$system_dir"/* "$system_dir"/.[!.]*; do
        [ -e "$entry" ] || [ -L "$entry" ] || continue
        name=${entry##*/}
        [ "$name" = "$stamp" ] || [ -e "$user_dir/$name" ] || return 1
    done
}

refresh() {
    upgraded=$1
    for entry in "$system_dir"/* "$system_dir"/.[!.]*; do
        [ -e "$entry" ] || [ -L "$entry" ] || continue
        name=${entry##*/}
        target=$user_dir/$name
        case $(printf '%s' "$name" | tr '[:upper:]' '[:lower:]') in
        "$stamp")
            ;;
        vestgrad)
            # A copy: the program finds its installation from the path of its own executable.
            if [ "$upgraded" = yes ] || [ ! -e "$target" ]; then
                copy_into "$entry" "$target"
            fi ;;
        data.dat)
            if [ ! -e "$target" ]; then
                copy_into "$entry" "$target"
            elif [ "$upgraded" = yes ] &&
                [ "$(field "$system_dir/$stamp" 2)" != "$(field "$user_dir/.$stamp" 2)" ]; then
                offer_directory "$entry"
            fi ;;
        user.dat | vestgrad.ini)
            # The user's bookmarks and settings are never replaced.
            [ -e "$target" ] || copy_into "$entry" "$target" ;;
        *)
            # Read-only parts (map, pictures, pages, the engine link) are shared with the system.
            if [ -L "$target" ] || [ ! -e "$target" ]; then
                ln -sfn -- "$entry" "$target" || cannot_write
            fi ;;
        esac
    done
    # Links to what a newer package no longer ships.
    for link in "$user_dir"/* "$user_dir"/.[!.]*; do
        if [ -L "$link" ] && [ ! -e "$link" ]; then
            case $(readlink -- "$link") in "$system_dir"/*) rm -f -- "$link" ;; esac
        fi
    done
    copy_into "$system_dir/$stamp" "$user_dir/.$stamp"
}

mkdir -p -- "$user_dir" 2>/dev/null && [ -w "$user_dir" ] ||
    fail "Не удалось создать папку программы $user_dir. Проверьте права на эту папку и свободное место на диске."
# Two starts at once must not both build the installation.
exec 9>"$user_dir/.lock"
flock 9
if ! cmp -s -- "$system_dir/$stamp" "$user_dir/.$stamp"; then
    refresh yes
elif ! complete; then
    refresh no
fi
flock -u 9
exec 9>&-

cd "$user_dir"
exec "$user_dir/vestgrad" "$@"
