from tellwick_packager.cli import main

main()
