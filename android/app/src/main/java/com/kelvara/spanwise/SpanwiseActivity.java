package com.kelvara.spanwise;

import android.content.Intent;
import android.content.res.AssetManager;
import android.os.Bundle;
import android.util.Log;
import com.kelvara.kvlib.AndroidPlatform;
import com.kelvara.kvlib.kvGame;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import org.libsdl.app.SDLActivity;

/**
 * The host activity: SDL's activity runs the engine (SDL_main in libspanwise.so, on SDL's thread),
 * and kvGame answers the core's messages through AndroidPlatform.
 */
public class SpanwiseActivity extends SDLActivity {
    private static final String TAG = "Spanwise";
    private AndroidPlatform platform;

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_mixer", "spanwise"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        // Before SDL's thread starts: the engine reads its resources as plain files.
        copyResources();
        platform = new AndroidPlatform(this);
        kvGame.setPlatform(platform);
        platform.setOpeningIntent(getIntent());
        super.onCreate(savedInstanceState);
    }

    @Override
    protected void onNewIntent(Intent intent) {
        super.onNewIntent(intent);
        platform.setOpeningIntent(intent);
    }

    @Override
    protected void onActivityResult(int requestCode, int resultCode, Intent data) {
        super.onActivityResult(requestCode, resultCode, data);
        // The games service's screens (sign-in, saved games) report back here.
        kvGame.nativeOnActivityResult(this, requestCode, resultCode, data);
    }

    @Override
    public void onRequestPermissionsResult(int requestCode, String[] permissions, int[] results) {
        super.onRequestPermissionsResult(requestCode, permissions, results);
        platform.onPermissionResult(requestCode, results);
    }

    /** The package's assets into files/resources/, again whenever the version changes. */
    private void copyResources() {
        File root = new File(getFilesDir(), "resources");
        File stamp = new File(root, ".copied-" + BuildConfig.VERSION_CODE);
        if (stamp.exists()) return;
        try {
            copyAssetFolder(getAssets(), "", root);
            if (!stamp.createNewFile()) Log.w(TAG, "could not mark the resources copied");
        } catch (IOException e) {
            Log.e(TAG, "could not copy the resources", e);
        }
    }

    private static void copyAssetFolder(AssetManager assets, String path, File target) throws IOException {
        String[] names = assets.list(path);
        if (names == null) return;
        if (!target.isDirectory() && !target.mkdirs()) throw new IOException("cannot make " + target);
        for (String name : names) {
            String child = path.isEmpty() ? name : path + "/" + name;
            String[] inner = assets.list(child);
            if (inner != null && inner.length > 0) {
                copyAssetFolder(assets, child, new File(target, name));
                continue;
            }
            try (InputStream in = assets.open(child);
                 OutputStream out = new FileOutputStream(new File(target, name))) {
                byte[] buffer = new byte[65536];
                int n;
                while ((n = in.read(buffer)) > 0) out.write(buffer, 0, n);
            }
        }
    }
}
