/* The import-process-export example, run as documented on a FLAC file that
   SoX makes: two seconds of 48 kHz 24-bit stereo, imported, normalised,
   faded and exported as MP3, then again as FLAC. */
address system 'sox -D -V1 -r 48000 -n -c 2 -b 24 in.flac synth 2 sine 440 sine 660 vol 0.25'
call examples 'import_export', 'out.mp3'
parse source . . me
address system 'regina "'left(me, lastpos('/tests/e2e/', me))'examples/import_export.rexx" in.flac out.flac'
address system 'echo out.flac $(soxi -r out.flac) $(soxi -c out.flac) $(soxi -b out.flac) $(soxi -s out.flac)'
