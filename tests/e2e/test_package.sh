#!/usr/bin/env bash
# Installs the program as a desktop program and builds its Debian package, then checks what a
# desktop and a school technician get: the menu entries (the program's and one per shipped
# level) and their "Aide" actions, the guides' pages and battues --help naming them, the
# exercise file type, the icons and the metadata validate,
# the package declares the runtime it needs, its binary links, and lintian finds no error.
set -euo pipefail

build=${BATTUES_BUILD_DIR:?set BATTUES_BUILD_DIR to the build directory}
source_dir=${BATTUES_SOURCE_DIR:?set BATTUES_SOURCE_DIR to the source directory}

app_id=io.github.battues.battues
exercise_type=application/x-battues
levels_folder=share/battues/niveaux
summary_id=io.github.battues.bilan
guides=(guide-eleve guide-enseignant)
# The guides each menu entry's "Aide" actions open.
entry_guides=("$app_id:guide-eleve guide-enseignant" "$summary_id:guide-enseignant")
icon_sizes=(16 22 24 32 48 64 128 256)
soundfont_alternatives="timgm6mb-soundfont | fluid-soundfont-gm | musescore-general-soundfont-small"
# Loaded at run time without being linked: the X11 platform plugin and the window's fonts;
# run by the entries' "Aide": xdg-open.
runtime_packages=(qt6-qpa-plugins fonts-liberation fonts-comic-neue xdg-utils)
# Linked libraries that dpkg-shlibdeps must have found.
linked_packages=(libqt6widgets6 libfluidsynth3 libqt6charts6)

work=$(mktemp -d "${TMPDIR:-/tmp}/battues-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# expect_file <path> <what it is>
expect_file() {
    [[ -f $1 ]] || fail "$2 missing: $1"
}
# expect_png_size <file> <n>: a PNG of n x n pixels, so that no size is a stretched copy.
expect_png_size() {
    local description
    description=$(file -b "$1")
    [[ $description == "PNG image data, $2 x $2,"* ]] || fail "$1 is not a $2 x $2 PNG: $description"
}

echo "== cmake --install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

[[ -x $prefix/bin/battues ]] || fail "the executable is not installed as bin/battues"
[[ -x $prefix/bin/battues-bilan ]] || fail "the summary is not installed as bin/battues-bilan"
desktop_file=$prefix/share/applications/$app_id.desktop
summary_desktop_file=$prefix/share/applications/$summary_id.desktop
metainfo_file=$prefix/share/metainfo/$app_id.metainfo.xml
expect_file "$desktop_file" "desktop entry"
expect_file "$metainfo_file" "AppStream metadata"
expect_file "$summary_desktop_file" "summary desktop entry"
expect_file "$prefix/share/man/man1/battues.1.gz" "manual page"
expect_file "$prefix/share/man/man1/battues-bilan.1.gz" "summary manual page"
expect_file "$prefix/share/doc/battues/copyright" "copyright file"
for size in "${icon_sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/battues.png
    expect_file "$icon" "${size} px icon"
    [[ -f $icon ]] && expect_png_size "$icon" "$size"
done

echo "== the desktop entry and the metadata"
desktop-file-validate "$desktop_file" || fail "desktop-file-validate rejects $desktop_file"
appstreamcli validate --no-net "$metainfo_file" || fail "appstreamcli rejects $metainfo_file"
# Desktops find the icon and the window by these names.
# A double-click on a teacher's exercise file opens it: the entry takes one file, of that type.
for line in "Name=Reconnaissance auditive de battues" "Exec=battues %f" "Icon=battues" \
            "Categories=Education;Music;" "Terminal=false" "MimeType=$exercise_type;"; do
    grep -qxF "$line" "$desktop_file" || fail "the desktop entry lacks '$line'"
done
grep -q "^Comment=" "$desktop_file" || fail "the desktop entry has no Comment"
desktop-file-validate "$summary_desktop_file" || fail "desktop-file-validate rejects $summary_desktop_file"
for line in "Name=Bilan des battues" "Exec=battues-bilan %F" "Icon=battues" \
            "Categories=Education;" "Terminal=false"; do
    grep -qxF "$line" "$summary_desktop_file" || fail "the summary's desktop entry lacks '$line'"
done
grep -qF "setDesktopFileName(QStringLiteral(\"$summary_id\"))" "$source_dir/summary/main.cpp" ||
    fail "summary/main.cpp does not call setDesktopFileName(\"$summary_id\")"
# The manual pages are well-formed: man renders them without a warning.
for page in battues battues-bilan; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man warns about $page.1: $warnings"
done
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo_file" ||
    fail "the metadata does not launch $app_id.desktop"
# On Wayland the window is matched to its menu entry by this name.
grep -qF "setDesktopFileName(\"$app_id\")" "$source_dir/app/main.cpp" ||
    fail "app/main.cpp does not call setDesktopFileName(\"$app_id\")"

echo "== the guides and the entries' Aide"
# expect_guides <doc folder>: each guide's page, and every picture and page it links to.
expect_guides() {
    local guide page target
    for guide in "${guides[@]}"; do
        page=$1/$guide.html
        expect_file "$page" "the guide's page"
        [[ -f $page ]] || continue
        for target in $(grep -o -E '(src|href)="[^":#]+"' "$page" | sed -E 's/^(src|href)="(.*)"$/\2/'); do
            [[ -f $1/$target ]] || fail "$page links to $target, which is not installed"
        done
    done
}
# expect_aide_actions <applications folder> <doc folder>: each entry's actions open its guides there.
expect_aide_actions() {
    local item entry guide
    for item in "${entry_guides[@]}"; do
        entry=$1/${item%%:*}.desktop
        for guide in ${item#*:}; do
            grep -qxF "Exec=xdg-open \"$2/$guide.html\"" "$entry" ||
                fail "$entry has no Aide action opening $2/$guide.html: $(grep '^Exec=' "$entry")"
            grep -q "^Actions=.*$guide;" "$entry" || fail "$entry does not list its $guide action"
        done
    done
}
expect_guides "$prefix/share/doc/battues"
expect_aide_actions "$prefix/share/applications" "$prefix/share/doc/battues"
# battues --help, without a display, names the guides where this install put them.
usage=$(env -u DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/battues" --help) || fail "battues --help fails"
for guide in "${guides[@]}"; do
    grep -qF ": $prefix/share/doc/battues/$guide.html" <<<"$usage" ||
        fail "battues --help does not name $prefix/share/doc/battues/$guide.html: $usage"
done

echo "== the exercise file type and the levels' menu entries"
mime_package=$prefix/share/mime/packages/$app_id.xml
expect_file "$mime_package" "shared-mime-info type"
XDG_DATA_DIRS=$prefix/share update-mime-database "$prefix/share/mime" || fail "update-mime-database rejects $mime_package"
grep -qxF "50:$exercise_type:*.battues" "$prefix/share/mime/globs2" ||
    fail "the mime database does not give *.battues the type $exercise_type"
shopt -s nullglob
levels=("$prefix/$levels_folder"/*.battues)
level_entries=("$prefix/share/applications/$app_id".*.desktop)
shopt -u nullglob
((${#levels[@]} >= 3)) || fail "only ${#levels[@]} level files in $prefix/$levels_folder"
((${#level_entries[@]} == ${#levels[@]})) ||
    fail "${#level_entries[@]} level menu entries for ${#levels[@]} levels"
for entry in "${level_entries[@]}"; do
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    # Exec=battues "<prefix>/share/battues/niveaux/niveau-N.battues": an installed level.
    level_file=$(sed -n 's/^Exec=battues "\(.*\)"$/\1/p' "$entry")
    [[ $level_file == "$prefix/$levels_folder/"*.battues && -f $level_file ]] ||
        fail "$entry does not run an installed level: $(grep '^Exec=' "$entry")"
    name=$(sed -n 's/^nom = "\(.*\)"$/\1/p' "$level_file" 2>/dev/null)
    grep -qxF "Name=Battues : $name" "$entry" || fail "$entry is not named after its level '$name'"
done

echo "== cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack -G DEB failed"
    exit 1
}
shopt -s nullglob
debs=("$work"/cpack/battues_*.deb)
shopt -u nullglob
if ((${#debs[@]} != 1)); then
    fail "expected one battues_*.deb, found ${#debs[@]}"
    exit 1
fi
deb=${debs[0]}
echo "built $(basename "$deb")"

info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == battues ]] || fail "Package is '$(field Package)'"
[[ $(field Section) == education ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "Maintainer is not 'Name <address>': '$(field Maintainer)'"
[[ -n $(field Description | sed -n 2p) ]] || fail "the description has no long part"
depends=$(field Depends)
echo "Depends: $depends"
# Each relation stands alone between commas, so "a | b" must be a whole item.
IFS=',' read -ra relations <<<"$depends"
relations=("${relations[@]# }")
has_relation() {
    local relation
    for relation in "${relations[@]}"; do [[ $relation == "$1" ]] && return 0; done
    return 1
}
has_relation "$soundfont_alternatives" || fail "Depends lacks '$soundfont_alternatives'"
for package in "${runtime_packages[@]}"; do
    has_relation "$package" || fail "Depends lacks $package"
done
for package in "${linked_packages[@]}"; do
    [[ $depends =~ (^|, )$package\ \( ]] || fail "Depends lacks the versioned $package of dpkg-shlibdeps"
done
grep -q "md5sums" <<<"$info" || fail "the package has no md5sums"

contents=$(dpkg-deb --contents "$deb")
# contains_entry <permissions> <path>: the path, owned by root, with these permissions.
contains_entry() {
    grep -qE "^$1 root/root +[0-9]+ [0-9-]+ [0-9:]+ \./$2\$" <<<"$contents" ||
        fail "the package lacks ./$2 as $1 root/root"
}
contains_entry '-rwxr-xr-x' usr/bin/battues
contains_entry '-rwxr-xr-x' usr/bin/battues-bilan
contains_entry '-rw-r--r--' "usr/share/applications/$summary_id.desktop"
contains_entry '-rw-r--r--' usr/share/man/man1/battues-bilan.1.gz
contains_entry '-rw-r--r--' "usr/share/applications/$app_id.desktop"
contains_entry '-rw-r--r--' "usr/share/metainfo/$app_id.metainfo.xml"
contains_entry '-rw-r--r--' usr/share/doc/battues/copyright
for guide in "${guides[@]}"; do
    contains_entry '-rw-r--r--' "usr/share/doc/battues/$guide.html"
done
contains_entry '-rw-r--r--' usr/share/man/man1/battues.1.gz
contains_entry '-rw-r--r--' "usr/share/mime/packages/$app_id.xml"
for level in "${levels[@]}"; do
    contains_entry '-rw-r--r--' "usr/$levels_folder/$(basename "$level")"
    contains_entry '-rw-r--r--' "usr/share/applications/$app_id.$(basename "$level" .battues).desktop"
done
for size in "${icon_sizes[@]}"; do
    contains_entry '-rw-r--r--' "usr/share/icons/hicolor/${size}x${size}/apps/battues.png"
done
if grep -E '^d' <<<"$contents" | grep -vqE '^drwxr-xr-x root/root'; then
    fail "a directory is not drwxr-xr-x root/root"
fi

echo "== the unpacked package"
root=$work/root
dpkg-deb -x "$deb" "$root"
for program in battues battues-bilan; do
    binary=$root/usr/bin/$program
    if [[ -x $binary ]]; then
        file -b "$binary" | grep -q ", stripped" || fail "the packaged $program is not stripped"
        ldd_output=$(ldd "$binary") || fail "ldd fails on the packaged $program"
        if grep -q "not found" <<<"$ldd_output"; then
            fail "the packaged $program lacks libraries: $(grep "not found" <<<"$ldd_output")"
        fi
    else
        fail "the package has no executable usr/bin/$program"
    fi
done
# The packaged summary exports without a display.
csv_home=$work/csv-home/alice/Solfanterra
mkdir -p "$csv_home"
printf 'R\xe9sultat des tests\r\n05/03/2024 14:07:09 Reconnaissance auditive de battues , Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, Rapidit\xe9: 7,90 sec., Note: 12,85\r\n' \
    >"$csv_home/Résultats.txt"
csv_rows=$(env -u DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/battues-bilan" --csv - "$work/csv-home") ||
    fail "the packaged battues-bilan --csv fails"
grep -q '^"alice","",2024-03-05T14:07:09,"Exercice complet",11,9,3,2,7.9,12.85,' <<<"$csv_rows" ||
    fail "the packaged battues-bilan --csv does not give alice's line: $csv_rows"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" ||
    fail "the packaged desktop entry does not validate"
desktop-file-validate "$root/usr/share/applications/$summary_id.desktop" ||
    fail "the packaged summary desktop entry does not validate"
# The package's level entries run the levels where the package puts them.
for level in "${levels[@]}"; do
    level_name=$(basename "$level" .battues)
    grep -qxF "Exec=battues \"/usr/$levels_folder/$level_name.battues\"" \
        "$root/usr/share/applications/$app_id.$level_name.desktop" ||
        fail "the packaged $level_name entry does not run /usr/$levels_folder/$level_name.battues"
done
expect_guides "$root/usr/share/doc/battues"
# The package's entries open the guides where the package puts them.
expect_aide_actions "$root/usr/share/applications" /usr/share/doc/battues
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the packaged metadata does not validate"

echo "== lintian"
# Exit status 1 means tags at the --fail-on level; anything else above 0 means lintian broke.
lintian_status=0
lintian_output=$(lintian --fail-on error --display-info "$deb" 2>&1) || lintian_status=$?
echo "$lintian_output"
if grep -q "^E: " <<<"$lintian_output" || ((lintian_status == 1)); then
    fail "lintian reports errors"
elif ((lintian_status != 0)); then
    fail "lintian could not check the package (exit status $lintian_status)"
fi

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package checks passed"
