#!/bin/sh
# Starts Вестград 2008 from the user's own installation, made on the first start and refreshed
# after a package upgrade. The program writes into its own folder (bookmarks, settings, banner
# counters, downloaded updates), which a user cannot do under /opt.
set -eu

system_dir=${VESTGRAD_SYSTEM_DIR:-/opt/vestgrad}
user_dir=${XDG_DATA_HOME:-${HOME:?}/.local/share}/vestgrad
stamp=install.stamp

if [ ! -x "$system_dir/vestgrad" ]; then
    echo "vestgrad: the program is not installed in $system_dir" >&2
    exit 1
fi

# Copies a file beside its target first, so a killed launcher never leaves half a file.
copy_into() {
    cp -p -- "$1" "$2.part"
    mv -f -- "$2.part" "$2"
}

field() { sed -n "$2p" "$1" 2>/dev/null; }

refresh() {
    for entry in "$system_dir"/* "$system_dir"/.[!.]*; do
        [ -e "$entry" ] || [ -L "$entry" ] || continue
        name=${entry##*/}
        target=$user_dir/$name
        case $(printf '%s' "$name" | tr '[:upper:]' '[:lower:]') in
        "$stamp")
            ;;
        vestgrad)
            # A copy: the program finds its installation from the path of its own executable.
            copy_into "$entry" "$target" ;;
        data.dat)
            if [ ! -e "$target" ]; then
                copy_into "$entry" "$target"
            elif [ "$(field "$system_dir/$stamp" 2)" != "$(field "$user_dir/.$stamp" 2)" ]; then
                # A newer directory goes in through the program's own checked update, which
                # keeps the user's database if the new one cannot start.
                copy_into "$entry" "$user_dir/Data_Update.dat"
            fi ;;
        user.dat | vestgrad.ini)
            # The user's bookmarks and settings are never replaced.
            [ -e "$target" ] || copy_into "$entry" "$target" ;;
        *)
            # Read-only parts (map, pictures, pages, the engine link) are shared with the system.
            if [ -L "$target" ] || [ ! -e "$target" ]; then
                ln -sfn -- "$entry" "$target"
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

mkdir -p -- "$user_dir"
# Two starts at once must not both build the installation.
exec 9>"$user_dir/.lock"
flock 9
if ! cmp -s -- "$system_dir/$stamp" "$user_dir/.$stamp"; then
    refresh
fi
flock -u 9
exec 9>&-

cd "$user_dir"
exec "$user_dir/vestgrad" "$@"
