/* The import-process-export example on the files other programs write: a
   48 kHz 24-bit WAV with a LIST chunk, an MP3 at 22050 Hz, an 8-bit WAV at
   8000 Hz and a float WAV of three channels; each output is read back
   (-1 dBFS, 44100 Hz, the length of the input at that rate). An output
   that names the input is refused, and so is a missing argument. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
call testfiles
call example 'import_export rec48.wav'
call example 'import_export voice.mp3 voice.flac'
call example 'import_export old8.wav old16.wav'
call example 'import_export multi.wav multi.ogg'
call readback 'out.mp3', 'voice.flac', 'old16.wav', 'multi.ogg'
call example 'import_export voice.mp3 ./voice.mp3'
call example 'import_export'
call example 'import_export missing.wav x.wav'
call WavDropFuncs
