"""LibreOffice, headless, as the spreadsheet that opens the files the program writes."""
import os
import subprocess


def convert(profile, infilter, target, outdir, paths):
    """Opens the files in LibreOffice, with its user profile in the folder profile and the
    import filter infilter (None: its own choice), and saves each as target into outdir.
    Returns what went wrong, or None when nothing did."""
    args = ["soffice", "-env:UserInstallation=file://" + os.path.abspath(profile), "--headless"]
    args += ["--infilter=" + infilter] if infilter else []
    try:
        p = subprocess.run(args + ["--convert-to", target, "--outdir", outdir] + list(paths),
                           capture_output=True, text=True, timeout=600)
    except FileNotFoundError:
        return "LibreOffice (soffice) is not installed: scripts/install-deps installs libreoffice-calc-nogui"
    return None if p.returncode == 0 else "LibreOffice: " + p.stderr.strip()[-500:]
